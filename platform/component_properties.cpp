// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/component_properties.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/bitmap.h"
#include "platform/button.h"
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/jpeg_image.h"
#include "platform/label.h"
#include "platform/media_player.h"
#include "platform/qt_convert.h"
#include "platform/timer.h"
#include "platform/track_bar.h"

namespace {

// Turns the name and value pairs of a form description into setter calls on live components.
// ApplyProperty passes each pair to ApplyKnownProperty, which chooses a function by the
// component's run-time class. Those functions return false for a name they do not know, and only
// ApplyProperty makes that an error; a value that does not fit throws where it is read. Helpers
// translate identifiers, sets, colours, handlers and pictures, and the context carries a picture
// cache that the settings share.
template <class Enum>
Enum Lookup(const DescriptionValue& value, const std::map<std::string, Enum>& names) {
  auto it = names.find(value.AsIdentifier());
  // The match is exact, and a name outside the table is an error rather than a default.
  if (it == names.end()) throw EReadError("unknown value " + value.text);
  return it->second;
}

bool Has(const std::vector<std::string>& set, const std::string& member) {
  return std::find(set.begin(), set.end(), member) != set.end();
}

// Has only asks about names the caller knows, so without this check a misspelt member would be
// dropped silently.
void RequireMembers(const std::vector<std::string>& set, const std::vector<std::string>& known) {
  for (const std::string& member : set) {
    if (!Has(known, member)) throw EReadError("unknown set member " + member);
  }
}

TColor ColorValue(const DescriptionValue& value) {
  if (value.kind == DescriptionValue::Kind::kInteger) {
    // The top accepted number is 16777215 (0xFFFFFF); 16777216 and negative numbers are refused.
    // Any value that is not an integer must be one of the names below.
    if (value.integer < 0 || value.integer > 0xFFFFFF) throw EReadError("colour out of range");
    return static_cast<TColor>(value.integer);
  }
  return Lookup<TColor>(value, {{"clBlack", clBlack},
                                {"clRed", clRed},
                                {"clWhite", clWhite},
                                {"clBtnFace", clBtnFace},
                                {"clWindowText", clWindowText}});
}

TNotifyEvent HandlerValue(const DescriptionValue& value, const PropertyContext& context) {
  // An unknown handler name fails while the description is being read, not when the event first
  // fires. The handler found is bound to the form in the context.
  const FormBindings::Handler* handler = context.form.Bindings().FindHandler(value.AsIdentifier());
  if (handler == nullptr) throw EReadError("unknown handler " + value.text);
  return handler->make(context.form);
}

std::unique_ptr<TGraphic> PictureValue(const DescriptionValue& value,
                                       const PropertyContext& context) {
  if (value.kind != DescriptionValue::Kind::kPicture) {
    throw EReadError("expected a graphic kind and a file name");
  }
  // The key joins kind and file, as in "TBitmap sea.bmp", so one file read as two kinds has two
  // entries. Indexing adds an empty slot for a new key, and the reference stays valid because map
  // elements do not move. If loading throws, the slot stays null and a later setting with the same
  // key tries again.
  std::unique_ptr<TGraphic>& read = context.read_pictures[value.text + ' ' + value.file];
  if (read != nullptr) return read->Clone();
  std::unique_ptr<TGraphic> graphic;
  if (value.text == "TBitmap") {
    graphic = std::make_unique<TBitmap>();
  } else if (value.text == "TJPEGImage") {
    graphic = std::make_unique<TJPEGImage>();
  } else {
    throw EReadError("unknown graphic kind " + value.text);
  }
  // Fetched outside the try block, so a loader's error passes through unchanged; only a failure to
  // decode becomes EDamagedPicture.
  const std::vector<std::uint8_t> bytes = context.pictures(value.file);
  try {
    graphic->LoadFromBytes(bytes);
  } catch (const std::exception& error) {
    throw EDamagedPicture(value.file, error.what());
  }
  // Filled only after a successful load. The cache keeps the clone and the caller owns the
  // original, so neither depends on the other's lifetime.
  read = graphic->Clone();
  return graphic;
}

// Applies a "Font.X" setting to a copy of `font`; false if `name` is not a font setting.
bool ApplyFont(TFont& font, const std::string& name, const DescriptionValue& value) {
  if (name == "Font.Name") {
    font.name = value.AsString();
  } else if (name == "Font.Height") {
    font.height = value.AsInt();
  } else if (name == "Font.Color") {
    font.color = ColorValue(value);
  } else if (name == "Font.Style") {
    const auto& style = value.AsSet();
    // Checked before the flags are touched, so an unknown member leaves them as they were.
    RequireMembers(style, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    // The set replaces the whole style: with only fsBold in it, bold becomes true and the other
    // three become false.
    font.bold = Has(style, "fsBold");
    font.italic = Has(style, "fsItalic");
    font.underline = Has(style, "fsUnderline");
    font.strike_out = Has(style, "fsStrikeOut");
  } else if (name == "Font.Charset") {
    // Qt's fonts are Unicode; the character set only has to be one we know.
    Lookup<int>(value, {{"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}, {"RUSSIAN_CHARSET", 204}});
  } else {
    return false;
  }
  return true;
}

bool ApplyFormProperty(TForm& form, const std::string& name, const DescriptionValue& value,
                       const PropertyContext& context) {
  // ApplyFont edits this copy, and the form gets it back only when the name was a font setting. If
  // the value throws, the form keeps its old font.
  TFont font = form.Font();
  if (ApplyFont(font, name, value)) {
    form.SetFont(font);
  } else if (name == "Caption") {
    form.SetCaption(value.AsString());
  } else if (name == "ClientWidth") {
    form.SetClientWidth(value.AsInt());
  } else if (name == "ClientHeight") {
    form.SetClientHeight(value.AsInt());
  } else if (name == "Left") {
    form.SetLeft(value.AsInt());
  } else if (name == "Top") {
    form.SetTop(value.AsInt());
  } else if (name == "Color") {
    form.SetColor(ColorValue(value));
  } else if (name == "BorderStyle") {
    form.SetBorderStyle(Lookup<TFormBorderStyle>(
        value, {{"bsSingle", TFormBorderStyle::bsSingle},
                {"bsSizeable", TFormBorderStyle::bsSizeable}}));
  } else if (name == "BorderIcons") {
    const auto& icons = value.AsSet();
    RequireMembers(icons, {"biSystemMenu", "biMinimize", "biMaximize"});
    // An icon left out of the set is switched off: biSystemMenu alone gives true, false, false.
    form.SetBorderIcons(
        {Has(icons, "biSystemMenu"), Has(icons, "biMinimize"), Has(icons, "biMaximize")});
  } else if (name == "Position") {
    form.SetPosition(Lookup<TPosition>(value, {{"poDesigned", TPosition::poDesigned},
                                               {"poScreenCenter", TPosition::poScreenCenter},
                                               {"poDesktopCenter", TPosition::poDesktopCenter}}));
  } else if (name == "Icon") {
    const std::vector<std::uint8_t> bytes = context.pictures(value.AsString());
    try {
      // As with pictures, only unreadable data is reported as damage to the named file; errors
      // from the loader above keep their own type.
      form.SetIcon(bytes);
    } catch (const std::exception& error) {
      throw EDamagedPicture(value.text, error.what());
    }
  } else if (name == "PixelsPerInch" || name == "TextHeight") {
    // The layout is in pixels at 96 per inch with 13-pixel text; Qt scales for the screen.
    value.AsInt();
  } else if (name == "OnCreate") {
    form.OnCreate = HandlerValue(value, context);
  } else {
    return false;
  }
  return true;
}

// Settings shared by several control classes. Where a branch also tests the class, a control of
// the wrong class falls through to false, so the setting ends as an unknown property unless the
// class's own function takes the name.
bool ApplyControlProperty(TControl& control, const std::string& name,
                          const DescriptionValue& value, const PropertyContext& context) {
  if (name == "Left") {
    control.SetLeft(value.AsInt());
  } else if (name == "Top") {
    control.SetTop(value.AsInt());
  } else if (name == "Width") {
    control.SetWidth(value.AsInt());
  } else if (name == "Height") {
    control.SetHeight(value.AsInt());
  } else if (name == "Visible") {
    control.SetVisible(value.AsBool());
  } else if (name == "TabOrder" && dynamic_cast<TWinControl*>(&control) != nullptr) {
    // The condition has already proved the class, so a static cast is enough here and in the
    // branches below.
    static_cast<TWinControl&>(control).SetTabOrder(value.AsInt());
  } else if (name == "AccessibleName" && dynamic_cast<TWinControl*>(&control) != nullptr) {
    // What a screen reader calls a control that shows no text of its own, such as the slider.
    static_cast<TWinControl&>(control).Handle()->setAccessibleName(ToQString(value.AsString()));
  } else if (name == "AccessibleName" && dynamic_cast<TGraphicControl*>(&control) != nullptr) {
    // A graphic control has no widget to hold the name, so it stores the name itself, and its
    // accessible object reads it from there.
    static_cast<TGraphicControl&>(control).SetAccessibleName(value.AsString());
  } else if (name == "AccessibleDescription" &&
             dynamic_cast<TGraphicControl*>(&control) != nullptr) {
    // What a screen reader says a picture or label is for, after its name.
    static_cast<TGraphicControl&>(control).SetAccessibleDescription(value.AsString());
  } else if (name == "OnClick" && dynamic_cast<TMediaPlayer*>(&control) == nullptr &&
             dynamic_cast<TTrackBar*>(&control) == nullptr) {
    // Media players and track bars are kept out by the condition, so OnClick on either is refused
    // as an unknown property.
    control.OnClick = HandlerValue(value, context);
  } else {
    return false;
  }
  return true;
}

bool ApplyImageProperty(TImage& image, const std::string& name, const DescriptionValue& value,
                        const PropertyContext& context) {
  if (name == "Picture.Data") {
    // The picture is read completely before the setter runs, so a damaged file leaves the image
    // with what it had.
    image.SetPicture(PictureValue(value, context));
  } else if (name == "Proportional") {
    image.SetProportional(value.AsBool());
  } else if (name == "Transparent") {
    image.SetTransparent(value.AsBool());
  } else {
    return false;
  }
  return true;
}

bool ApplyLabelProperty(TLabel& label, const std::string& name, const DescriptionValue& value) {
  // The same copy, edit and set back as for a form's font.
  TFont font = label.Font();
  if (ApplyFont(font, name, value)) {
    label.SetFont(font);
  } else if (name == "Caption") {
    label.SetCaption(value.AsString());
  } else if (name == "ParentFont") {
    label.SetParentFont(value.AsBool());
  } else if (name == "Color") {
    label.SetColor(ColorValue(value));
  } else if (name == "Transparent") {
    label.SetTransparent(value.AsBool());
  } else if (name == "AutoSize") {
    label.SetAutoSize(value.AsBool());
  } else {
    return false;
  }
  return true;
}

bool ApplyTrackBarProperty(TTrackBar& track_bar, const std::string& name,
                           const DescriptionValue& value, const PropertyContext& context) {
  if (name == "Min") {
    track_bar.SetMin(value.AsInt());
  } else if (name == "Max") {
    track_bar.SetMax(value.AsInt());
  } else if (name == "Position") {
    // A number here, whereas a form's Position is a named placement; the component's class has to
    // be settled before the name is read.
    track_bar.SetPosition(value.AsInt());
  } else if (name == "Frequency") {
    track_bar.SetFrequency(value.AsInt());
  } else if (name == "OnChange") {
    track_bar.OnChange = HandlerValue(value, context);
  } else {
    return false;
  }
  return true;
}

bool ApplyMediaPlayerProperty(TMediaPlayer& player, const std::string& name,
                              const DescriptionValue& value) {
  if (name == "VisibleButtons") {
    // The player never shows a button bar; only the names are checked.
    RequireMembers(value.AsSet(), {"btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep",
                                   "btBack", "btRecord", "btEject"});
  } else if (name == "AutoOpen") {
    player.SetAutoOpen(value.AsBool());
  } else if (name == "AutoRewind") {
    player.SetAutoRewind(value.AsBool());
  } else if (name == "Shareable") {
    player.SetShareable(value.AsBool());
  } else if (name == "DeviceType") {
    // Only these two device types are accepted; other identifiers throw from Lookup.
    player.SetDeviceType(Lookup<TMPDeviceTypes>(
        value, {{"dtAutoSelect", TMPDeviceTypes::dtAutoSelect},
                {"dtWaveAudio", TMPDeviceTypes::dtWaveAudio}}));
  } else {
    return false;
  }
  return true;
}

bool ApplyTimerProperty(TTimer& timer, const std::string& name, const DescriptionValue& value,
                        const PropertyContext& context) {
  if (name == "Enabled") {
    timer.SetEnabled(value.AsBool());
  } else if (name == "Interval") {
    timer.SetInterval(value.AsUnsigned());
  } else if (name == "OnTimer") {
    // Set through a method, unlike the other events here, which are assigned to a member directly.
    timer.SetOnTimer(HandlerValue(value, context));
  } else {
    return false;
  }
  return true;
}

bool ApplyKnownProperty(TComponent& component, const std::string& name,
                        const DescriptionValue& value, const PropertyContext& context) {
  // Forms and timers are finished within their own function: a name it does not know is refused
  // without trying the control settings. The form test must therefore stay ahead of the control
  // test.
  if (auto* form = dynamic_cast<TForm*>(&component)) {
    return ApplyFormProperty(*form, name, value, context);
  }
  if (auto* timer = dynamic_cast<TTimer*>(&component)) {
    return ApplyTimerProperty(*timer, name, value, context);
  }
  auto* control = dynamic_cast<TControl*>(&component);
  // Neither form, timer nor control, so there is no setting to match.
  if (control == nullptr) return false;
  // The shared settings go first, so the functions below list only what their class adds. A name
  // accepted here never reaches them.
  if (ApplyControlProperty(*control, name, value, context)) return true;
  if (auto* image = dynamic_cast<TImage*>(control)) {
    return ApplyImageProperty(*image, name, value, context);
  }
  if (auto* label = dynamic_cast<TLabel*>(control)) return ApplyLabelProperty(*label, name, value);
  // The name is part of the condition, so a button with any other setting goes on to the casts
  // below, matches none of them and ends at the final false.
  if (auto* button = dynamic_cast<TButton*>(control); button != nullptr && name == "Caption") {
    button->SetCaption(value.AsString());
    return true;
  }
  if (auto* track_bar = dynamic_cast<TTrackBar*>(control)) {
    return ApplyTrackBarProperty(*track_bar, name, value, context);
  }
  if (auto* player = dynamic_cast<TMediaPlayer*>(control)) {
    return ApplyMediaPlayerProperty(*player, name, value);
  }
  return false;
}

}  // namespace

TComponent* CreateComponent(const std::string& class_name, TComponent* owner) {
  // Names compare exactly, so "tlabel" gives null. A class added to this list also needs a branch
  // in ApplyKnownProperty for its own settings; without one, a control takes only the shared
  // settings and another component takes none.
  if (class_name == "TImage") return new TImage(owner);
  if (class_name == "TLabel") return new TLabel(owner);
  if (class_name == "TButton") return new TButton(owner);
  if (class_name == "TTrackBar") return new TTrackBar(owner);
  if (class_name == "TTimer") return new TTimer(owner);
  if (class_name == "TMediaPlayer") return new TMediaPlayer(owner);
  return nullptr;
}

void ApplyProperty(TComponent& component, const std::string& name, const DescriptionValue& value,
                   const PropertyContext& context) {
  // False means that the name was not recognised. Errors about the value have already been thrown
  // and pass through with their own text.
  if (!ApplyKnownProperty(component, name, value, context)) {
    throw EReadError("unknown property " + name);
  }
}
