// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QRect>
#include <QSlider>
#include <QStyleOptionSlider>

// The style's layout of a slider's channel and thumb.
QStyleOptionSlider SliderOptions(const QSlider& slider);

// The slider's thumb in its window's coordinates.
QRect ThumbInWindow(const QSlider& slider);
