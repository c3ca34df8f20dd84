// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The media player's stored settings and its class name for descriptions.

#include "platform/media/media_player.h"
#include "platform/properties/component_factory.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

namespace {

const RegisteredComponentClass<TMediaPlayer> kClass("TMediaPlayer");

}  // namespace

const PropertyTable& TMediaPlayer::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TMediaPlayer>(
      TWinControl::Properties(),
      {
          // The player never shows a button bar; only the names are checked.
          {"VisibleButtons",
           [](TMediaPlayer&, const PropertyValue& value) {
             value.AsSetOf({"btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep", "btBack",
                            "btRecord", "btEject"});
           }},
          {"AutoOpen", SetWith(&TMediaPlayer::SetAutoOpen, &PropertyValue::AsBool)},
          {"AutoRewind", SetWith(&TMediaPlayer::SetAutoRewind, &PropertyValue::AsBool)},
          {"Shareable", SetWith(&TMediaPlayer::SetShareable, &PropertyValue::AsBool)},
          {"DeviceType",
           [](TMediaPlayer& player, const PropertyValue& value) {
             player.SetDeviceType(
                 value.AsEnum<TMPDeviceTypes>({{"dtAutoSelect", TMPDeviceTypes::dtAutoSelect},
                                               {"dtWaveAudio", TMPDeviceTypes::dtWaveAudio}}));
           }},
      });
  return properties;
}
