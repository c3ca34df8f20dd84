// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/control_observer.h"

namespace {

ControlObserver* installed = nullptr;

}  // namespace

void InstallControlObserver(ControlObserver* observer) { installed = observer; }

ControlObserver* InstalledControlObserver() { return installed; }
