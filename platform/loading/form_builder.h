// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

class TForm;

// Builds `form` from its stored description, the file DescriptionResource() names (a Qt
// resource path or a plain one), with its pictures read from the same folder: creates and
// binds every component (see ReadFormDescription), then raises OnCreate. An error in OnCreate
// is reported and does not stop the build; nor does a damaged picture, which is left out and
// reported (once per file) before OnCreate. Any other error of the description is raised as
// EReadError.
void BuildForm(TForm& form);
