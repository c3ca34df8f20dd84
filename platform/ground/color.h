// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

// A colour as the stored description names it: 0x00BBGGRR for a fixed colour, or one of the
// system colours below, which follow the desktop's palette.
using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0xFF000000u;

constexpr TColor clBlack = 0x000000u;
constexpr TColor clRed = 0x0000FFu;
constexpr TColor clWhite = 0xFFFFFFu;
constexpr TColor clBtnFace = kSystemColorFlag | 1u;     // face of buttons and dialogs
constexpr TColor clWindowText = kSystemColorFlag | 2u;  // ordinary text
