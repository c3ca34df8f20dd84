// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The media player's stored settings.

#include "platform/media/media_player.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

const PropertyTable& TMediaPlayer::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TMediaPlayer>(
      TWinControl::Properties(),
      {
          {"AutoOpen", SetWith(&TMediaPlayer::SetAutoOpen, &PropertyValue::AsBool)},
          {"AutoRewind", SetWith(&TMediaPlayer::SetAutoRewind, &PropertyValue::AsBool)},
          // Settings the player has no use for: it never shows a button bar, plays one wave
          // file on its own stream and picks no device. Only their values are checked.
          {"VisibleButtons",
           [](TMediaPlayer&, const PropertyValue& value) {
             value.AsSetOf({"btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep", "btBack",
                            "btRecord", "btEject"});
           }},
          {"Shareable", [](TMediaPlayer&, const PropertyValue& value) { value.AsBool(); }},
          {"DeviceType",
           [](TMediaPlayer&, const PropertyValue& value) {
             value.AsIdentifierOf({"dtAutoSelect", "dtWaveAudio"});
           }},
      });
  return properties;
}
