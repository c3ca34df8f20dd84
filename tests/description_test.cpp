// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The window description: the built-in one gives the game's window with every component and
// setting; a broken one is refused with an EReadError naming the source and the line at fault.

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ground/exceptions.h"
#include "platform/loading/form_builder.h"
#include "platform/loading/form_reader.h"
#include "platform/pictures/bitmap.h"
#include "platform/pictures/jpeg_image.h"
#include "support/game_window.h"
#include "support/picture_files.h"
#include "support/window_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 3 x 2 picture file, as a bitmap.
Bytes SmallBitmap() {
  // The picture is 3 wide while the Shown component in kWellFormed is 5 wide, so a test can tell
  // the picture's size from the size of the control that shows it.
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  return BitmapFile(image);
}

// Also true for a class derived from T, and false for a null pointer, since dynamic_cast of null
// gives null. Callers use the second point to check a picture's presence and kind in one step.
template <class T>
bool Is(const TObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

// One component of the built-in window, in creation order, and where it is laid out: a box,
// a label's corner (its size follows its text), or no place at all.
struct ComponentCase {
  const char* name;
  // Goes only into the failure message; the class itself is checked through is_class.
  const char* class_name;
  // Points at an instance of Is<T>. A plain function pointer drops T from the type, so components
  // of different classes fit in one array.
  bool (*is_class)(const TObject*);
  // Reads the form's field when called, not when the case is made, so the table can be filled
  // before the window exists.
  std::function<TComponent*(const TForm1&)> field;
  // When both this and corner are empty, the component must not be a TControl at all, as with
  // Timer1.
  std::optional<window_layout::Box> box;
  std::optional<window_layout::Corner> corner;
};

// The case for the component `name` of class T, held in `field`.
template <class T>
ComponentCase Case(const char* name, const char* class_name, T* TForm1::*field,
                   std::optional<window_layout::Box> box = {},
                   std::optional<window_layout::Corner> corner = {}) {
  // T is deduced from the field's declared type, so the class check follows the field in TForm1
  // and cannot disagree with it. The lambda holds the member pointer by value and turns the T* it
  // reads into a TComponent*.
  return {name, class_name, Is<T>, [field](const TForm1& f) -> TComponent* { return f.*field; },
          box,  corner};
}

TEST(BuiltInDescription, GivesEveryComponentInOrderWithItsClassFieldAndPlace) {
  namespace layout = window_layout;
  // Rows are matched to Components() by index, so their order is part of what is tested: moving a
  // row fails the test just as a component created out of turn does.
  const ComponentCase cases[] = {
      Case("back", "TImage", &TForm1::back, layout::kBackground),
      Case("Image1", "TImage", &TForm1::Image1, layout::kTargets[0]),
      Case("Image2", "TImage", &TForm1::Image2, layout::kTargets[1]),
      Case("Image3", "TImage", &TForm1::Image3, layout::kTargets[2]),
      Case("Image4", "TImage", &TForm1::Image4, layout::kTargets[3]),
      Case("Image5", "TImage", &TForm1::Image5, layout::kTargets[4]),
      Case("Label1", "TLabel", &TForm1::Label1, {}, layout::kScore),
      Case("Label2", "TLabel", &TForm1::Label2, {}, layout::kTitle),
      Case("Label3", "TLabel", &TForm1::Label3, {}, layout::kSpeedCaption),
      Case("Button1", "TButton", &TForm1::Button1, layout::kStartButton),
      Case("MediaPlayer1", "TMediaPlayer", &TForm1::MediaPlayer1, layout::kMediaPlayer),
      Case("TrackBar1", "TTrackBar", &TForm1::TrackBar1, layout::kSlider),
      Case("Timer1", "TTimer", &TForm1::Timer1),
  };
  GameWindow game;
  const std::vector<TComponent*>& components = game.form().Components();
  // This has to stop the test on a mismatch, because the loop below indexes components by the
  // length of cases and would run past the end of a shorter list.
  ASSERT_EQ(components.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ComponentCase& c = cases[i];
    SCOPED_TRACE(c.name);
    TComponent* component = components[i];
    EXPECT_EQ(component->Name(), c.name);
    EXPECT_TRUE(c.is_class(component)) << "not a " << c.class_name;
    // The form's field and the component list must hold the same object, which shows that the name
    // in the description was bound to the right member.
    EXPECT_EQ(c.field(game.form()), component);
    EXPECT_EQ(component->Owner(), &game.form());
    EXPECT_FALSE(component->Loading());
    auto* control = dynamic_cast<TControl*>(component);
    // A component without a place must be no control, and the geometry checks below are skipped
    // for it.
    if (!c.box && !c.corner) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    // Fatal, since the lines below dereference the result of the cast.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent(), &game.form());
    if (c.box) {
      EXPECT_EQ(control->Left(), c.box->left);
      EXPECT_EQ(control->Top(), c.box->top);
      EXPECT_EQ(control->Width(), c.box->width);
      EXPECT_EQ(control->Height(), c.box->height);
    } else {
      EXPECT_EQ(control->Left(), c.corner->left);
      EXPECT_EQ(control->Top(), c.corner->top);
      // Only a lower bound is checked, because the size depends on the font drawn with. It holds
      // for Label1 too, whose caption is empty in the new window.
      EXPECT_GT(control->Width(), 0);
      EXPECT_GT(control->Height(), 0);
    }
  }
}

TEST(BuiltInDescription, WindowSettings) {
  GameWindow game;
  const TForm1& form = game.form();
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Caption(), "Marrowtide");
  EXPECT_EQ(form.ClientWidth(), window_layout::kClientWidth);
  EXPECT_EQ(form.ClientHeight(), window_layout::kClientHeight);
  EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsSingle);
  EXPECT_TRUE(form.BorderIcons().system_menu);
  EXPECT_TRUE(form.BorderIcons().minimize);
  EXPECT_FALSE(form.BorderIcons().maximize);
  EXPECT_EQ(form.Position(), TPosition::poDesktopCenter);
  EXPECT_EQ(form.Color(), clBtnFace);
  EXPECT_EQ(form.Font().name, "MS Sans Serif");
  // A negative height gives the character height in pixels, so -11 here goes with the pixel size
  // of 11 that the next test expects of the widget's font.
  EXPECT_EQ(form.Font().height, -11);
  EXPECT_FALSE(form.Font().bold);
  EXPECT_EQ(form.Font().color, clWindowText);
  // A handler converts to true once one is attached; this does not tell which one.
  EXPECT_TRUE(form.OnCreate);
}

TEST(BuiltInDescription, WindowFontIsElevenPixelMsSansSerifOrAStandIn) {
  GameWindow game;
  // QFont gives back the family it was asked for even where that face is not installed, so the
  // first check below passes on any machine. Only QFontInfo tells which face was really chosen.
  const QFont font = game.form().Handle()->font();
  EXPECT_EQ(font.family(), "MS Sans Serif");
  EXPECT_EQ(font.pixelSize(), 11);
  // What is drawn with: the face itself where installed, else one of its substitutes.
  const QFontInfo drawn(font);
  // The list is empty unless substitutes were registered for this family before now. Without them
  // the test would pass only where the face itself is installed, hence the fatal check.
  QStringList acceptable = QFont::substitutes("MS Sans Serif");
  ASSERT_FALSE(acceptable.isEmpty());
  acceptable << "MS Sans Serif";
  EXPECT_TRUE(acceptable.contains(drawn.family(), Qt::CaseInsensitive))
      << drawn.family().toStdString();
  EXPECT_EQ(drawn.pixelSize(), 11);
}

TEST(BuiltInDescription, BackgroundIsTheJpegPictureAtFullSize) {
  GameWindow game;
  const TImage* back = game.form().back;
  // Is<> is false for a null picture, so this fatal check also keeps the dereferences below from
  // meeting null.
  ASSERT_TRUE(Is<TJPEGImage>(back->Picture()));
  // These are the dimensions of the decoded picture, not of the TImage around it.
  EXPECT_EQ(back->Picture()->Width(), 352);
  EXPECT_EQ(back->Picture()->Height(), 288);
  EXPECT_TRUE(back->Visible());
  EXPECT_FALSE(back->Transparent());
  EXPECT_FALSE(back->OnClick);
}

TEST(BuiltInDescription, TargetsAreHiddenProportionalTransparentBitmapsWithClickHandlers) {
  GameWindow game;
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    const TImage* target = game.Target(slot);
    ASSERT_TRUE(Is<TBitmap>(target->Picture()));
    // The bitmap keeps its own 152 x 219 whatever box it is drawn in; being proportional affects
    // the drawing, not the picture.
    EXPECT_EQ(target->Picture()->Width(), 152);
    EXPECT_EQ(target->Picture()->Height(), 219);
    EXPECT_TRUE(target->Proportional());
    EXPECT_TRUE(target->Transparent());
    // Targets start hidden; a tick of the game is what brings one up.
    EXPECT_FALSE(target->Visible());
    EXPECT_TRUE(target->OnClick);
  }
}

struct LabelCase {
  const char* name;
  std::function<const TLabel*(const TForm1&)> label;
  const char* caption;
  // When true, the label follows the form's font. The speed caption is such a label, and its row
  // repeats the form's values: height -11, not bold, clWindowText.
  bool parent_font;
  int font_height;
  bool bold;
  TColor font_color;
  bool transparent;
};

TEST(BuiltInDescription, LabelsHaveTheirCaptionsFontsAndFills) {
  const LabelCase cases[] = {
      {"score", [](const TForm1& f) { return f.Label1; }, "", false, -19, true, clRed, true},
      {"title", [](const TForm1& f) { return f.Label2; }, "Marrowtide", false, -32, false, clRed,
       true},
      {"speed caption", [](const TForm1& f) { return f.Label3; }, "Скорость -->", true, -11, false,
       clWindowText, false},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no label is looked at in a window an earlier case has used.
    GameWindow game;
    const TLabel* label = c.label(game.form());
    EXPECT_EQ(label->Caption(), c.caption);
    EXPECT_TRUE(label->AutoSize());
    EXPECT_TRUE(label->Visible());
    EXPECT_EQ(label->ParentFont(), c.parent_font);
    EXPECT_EQ(label->Font().name, "MS Sans Serif");
    EXPECT_EQ(label->Font().height, c.font_height);
    EXPECT_EQ(label->Font().bold, c.bold);
    EXPECT_FALSE(label->Font().italic);
    EXPECT_EQ(label->Font().color, c.font_color);
    EXPECT_EQ(label->Transparent(), c.transparent);
    // An opaque label fills with the window's colour.
    EXPECT_EQ(label->Color(), clBtnFace);
    EXPECT_FALSE(label->OnClick);
  }
}

TEST(BuiltInDescription, ButtonPlayerSliderAndTimerSettings) {
  GameWindow game;
  const TForm1& form = game.form();

  EXPECT_EQ(form.Button1->Caption(), "Старт");
  EXPECT_EQ(form.Button1->TabOrder(), 0);
  EXPECT_TRUE(form.Button1->Visible());
  EXPECT_TRUE(form.Button1->OnClick);

  EXPECT_FALSE(form.MediaPlayer1->Visible());
  // The component's setting and the state of the Qt widget are checked separately, since a setting
  // that was stored but not passed on would satisfy only the first.
  EXPECT_FALSE(form.MediaPlayer1->Handle()->isVisible());
  // The hidden player still holds a tab position, between the button at 0 and the slider at 2.
  EXPECT_EQ(form.MediaPlayer1->TabOrder(), 1);
  EXPECT_FALSE(form.MediaPlayer1->AutoOpen());
  EXPECT_TRUE(form.MediaPlayer1->AutoRewind());

  const TTrackBar* slider = form.TrackBar1;
  EXPECT_EQ(slider->Min(), 500);
  EXPECT_EQ(slider->Max(), 1000);
  EXPECT_EQ(slider->Position(), 1000);
  EXPECT_EQ(slider->Frequency(), 1);
  EXPECT_EQ(slider->TabOrder(), 2);
  EXPECT_TRUE(slider->OnChange);
  // The checks above read what the component reports; those below read the QSlider itself, to show
  // that the description's values reached the widget. The cast gives null if the handle is another
  // kind of widget.
  auto* qt_slider = dynamic_cast<QSlider*>(slider->Handle());
  ASSERT_NE(qt_slider, nullptr);
  EXPECT_EQ(qt_slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(qt_slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(qt_slider->value(), 1000);

  // The timer is off in a newly opened window, so no tick comes until something enables it.
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 1000u);
  EXPECT_TRUE(form.Timer1->OnTimer);
}

TEST(BuiltInDescription, WindowedControlsAreInTabOrder) {
  GameWindow game;
  const std::vector<TWinControl*> order = game.form().WinControls();
  // Labels and images have no window of their own and must be absent. The three left follow their
  // TabOrder values 0, 1 and 2.
  const std::vector<TWinControl*> expected = {game.form().Button1, game.form().MediaPlayer1,
                                              game.form().TrackBar1};
  EXPECT_EQ(order, expected);
}

// A form of its own for descriptions written in the test: one field and one handler.
class TTestForm : public TForm {
 public:
  using TForm::TForm;

  // Stays null until a description holds an object named Shown. That object must be a TImage: the
  // same name with another class is a read error.
  TImage* Shown = nullptr;
  // Counts each call of Clicked, whichever event it is bound to; the slider test binds it to
  // OnChange.
  int clicks = 0;
  void Clicked(TObject*) { ++clicks; }

  const FormBindings& Bindings() const override {
    // Built once, on the first call, and shared by all forms of this class. That works because it
    // holds member pointers, not addresses inside one form, and being static it outlives the
    // reference returned. The first string is the class a description's root must name, so a root
    // of class TForm1 is refused.
    static const FormBindings kBindings{"TTestForm",
                                        {BindField("Shown", &TTestForm::Shown)},
                                        {BindHandler("Clicked", &TTestForm::Clicked)}};
    return kBindings;
  }
};

PictureLoader TestPictures() {
  // Names left out of this list matter as well: missing.bmp must not be added, since a case below
  // needs the lookup to fail. junk.bmp starts with the letters BM but ends after five bytes, so it
  // fails on its contents and not on its name.
  return PicturesOf({{"small.bmp", SmallBitmap()},
                     {"junk.bmp", {'B', 'M', 1, 2, 3}},
                     {"junk.jpg", {0xFF, 0xD8, 0xFF, 0xD9}}});
}

constexpr const char* kWellFormed = R"(// a test window
object Test: TTestForm
  Caption = 'It''s a test'
  ClientWidth = 40

  object Shown: TImage
    Left = 3
    Top = 4
    Width = 5
    Height = 6
    Picture.Data = TBitmap 'small.bmp'
    OnClick = Clicked
  end
  object Title: TLabel
    Caption = 'x'
    Font.Style = [fsBold]
  end
end
)";

TEST(ReadDescription, WellFormedTestDescriptionBuildsItsForm) {
  TTestForm form(nullptr);
  ReadFormDescription(form, kWellFormed, "test.txt", TestPictures());
  EXPECT_EQ(form.Name(), "Test");
  // A doubled quote inside a quoted string stands for one quote.
  EXPECT_EQ(form.Caption(), "It's a test");
  EXPECT_EQ(form.ClientWidth(), 40);
  ASSERT_EQ(form.Components().size(), 2u);
  ASSERT_NE(form.Shown, nullptr);
  EXPECT_EQ(form.Components()[0], form.Shown);
  EXPECT_EQ(form.Shown->BoundsRect().left, 3);
  EXPECT_EQ(form.Shown->Height(), 6);
  ASSERT_NE(form.Shown->Picture(), nullptr);
  // The picture's own width from small.bmp, not the Width = 5 set on the component.
  EXPECT_EQ(form.Shown->Picture()->Width(), 3);
  // Goes through the bound OnClick, so the count proves that the name Clicked was resolved to this
  // form's method.
  form.Shown->Click();
  EXPECT_EQ(form.clicks, 1);
  // Found by position because no field is bound to Title; an object without a field is still
  // created and owned by the form.
  auto* title = dynamic_cast<TLabel*>(form.Components()[1]);
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->Font().bold);
  // The loading state must be over for the form and its components once reading returns.
  EXPECT_FALSE(form.Loading());
  EXPECT_FALSE(title->Loading());
}

struct MalformedCase {
  const char* name;
  std::string text;
  int line;
  const char* key_word;  // a word the message must hold
};

// kWellFormed with line `line` (counted from 1) replaced by `replacement`, which may be empty
// to drop the line or hold several lines.
std::string WithLine(int line, const std::string& replacement) {
  std::string text = kWellFormed;
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  // The count takes in the line's own newline, so an empty replacement removes the line and those
  // after it move up by one. Other replacements get a newline added back.
  return text.replace(start, end - start + 1, replacement.empty() ? "" : replacement + "\n");
}

TEST(ReadDescription, MalformedDescriptionNamesTheSourceAndLine) {
  // Lines of kWellFormed: 1 comment, 2 root, 3 Caption, 4 ClientWidth, 5 blank, 6 object Shown,
  // 7 Left, 11 Picture.Data, 12 OnClick, 13 its end, 14 object Title, 16 Font.Style, 17 its end,
  // 18 the form's end.
  ASSERT_EQ(WithLine(7, "    Left = 3"), kWellFormed);
  const MalformedCase cases[] = {
      {"unknown class", WithLine(14, "  object Title: TWidget"), 14, "TWidget"},
      {"unknown property", WithLine(7, "    Colour = clRed"), 7, "Colour"},
      {"property of another class", WithLine(7, "    Caption = 'x'"), 7, "Caption"},
      {"unknown form property", WithLine(4, "  Width2 = 40"), 4, "Width2"},
      {"unknown handler", WithLine(12, "    OnClick = Nowhere"), 12, "Nowhere"},
      {"unknown graphic kind", WithLine(11, "    Picture.Data = TGIFImage 'small.bmp'"), 11,
       "TGIFImage"},
      {"picture without a kind", WithLine(11, "    Picture.Data = 'small.bmp'"), 11, "graphic"},
      {"string for a number", WithLine(7, "    Left = 'x'"), 7, "number"},
      {"number for a string", WithLine(3, "  Caption = 12"), 3, "string"},
      {"neither True nor False", WithLine(7, "    Visible = Maybe"), 7, "True or False"},
      {"unknown colour", WithLine(4, "  Color = clPurple"), 4, "clPurple"},
      {"unknown font style", WithLine(16, "    Font.Style = [fsHeavy]"), 16, "fsHeavy"},
      {"number out of range", WithLine(7, "    Left = 99999999999"), 7, "range"},
      {"unterminated string", WithLine(3, "  Caption = 'open"), 3, "unterminated"},
      {"text after the value", WithLine(7, "    Left = 3 4"), 7, "after the value"},
      {"missing picture", WithLine(11, "    Picture.Data = TBitmap 'missing.bmp'"), 11,
       "missing.bmp"},
      {"damaged bitmap", WithLine(11, "    Picture.Data = TBitmap 'junk.bmp'"), 11,
       "Bitmap image is not valid"},
      {"unreadable jpeg header", WithLine(11, "    Picture.Data = TJPEGImage 'junk.jpg'"), 11,
       "JPEG error #"},
      {"field of another class", WithLine(6, "  object Shown: TLabel"), 6, "Shown"},
      {"object without a class", WithLine(6, "  object Shown"), 6, "object"},
      {"neither setting nor object", WithLine(7, "    Left 3"), 7, "Property = Value"},
      {"wrong root class", WithLine(2, "object Form1: TForm1"), 2, "TForm1"},
      {"end of the form missing", WithLine(18, ""), 17, "missing \"end\""},
      {"end of a component missing", WithLine(17, ""), 17, "missing \"end\""},
      {"end too many", WithLine(18, "end\nend"), 19, "without an object"},
      {"component inside a component", WithLine(13, "  object Inner: TLabel\n  end\n  end"), 13,
       "directly"},
      {"windows line ends", "object Test: TTestForm\r\n  Left = 'x'\r\nend\r\n", 2, "number"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh form for each case, so components read from one description cannot carry over into
    // the next.
    TTestForm form(nullptr);
    try {
      ReadFormDescription(form, c.text, "test.txt", TestPictures());
      // Reached only when nothing was thrown. Only EReadError is caught, so an exception of
      // another type leaves the loop and fails the whole test.
      ADD_FAILURE() << "read without an error";
    } catch (const EReadError& error) {
      const std::string message = error.what();
      const std::string where = "test.txt line " + std::to_string(c.line) + ": ";
      EXPECT_EQ(message.rfind(where, 0), 0u) << message;
      EXPECT_NE(message.find(c.key_word), std::string::npos) << message;
    }
  }
}

// A class takes its own settings and those of the classes it extends, and no others: a click
// handler only where a click can come from, a tab position only on windowed controls.
TEST(ReadDescription, ComponentTakesTheSettingsOfItsClassAndItsBasesOnly) {
  // Inside this test the name Case means this struct and hides the helper template that makes a
  // ComponentCase.
  struct Case {
    const char* class_name;
    const char* setting;
    bool taken;
  };
  // OnClick, TabOrder, AccessibleDescription, Font.Height and Interval each appear with both
  // outcomes, so a reader that took or refused a setting regardless of class would fail.
  const Case cases[] = {
      {"TButton", "OnClick = Clicked", true},
      {"TLabel", "OnClick = Clicked", true},
      {"TImage", "OnClick = Clicked", true},
      {"TTrackBar", "OnClick = Clicked", false},
      {"TMediaPlayer", "OnClick = Clicked", false},
      {"TTrackBar", "TabOrder = 1", true},
      {"TMediaPlayer", "TabOrder = 1", true},
      {"TImage", "TabOrder = 1", false},
      {"TTrackBar", "AccessibleName = 'Speed'", true},
      {"TLabel", "AccessibleDescription = 'Score'", true},
      {"TTrackBar", "AccessibleDescription = 'Speed'", false},
      {"TLabel", "Font.Height = -13", true},
      {"TButton", "Font.Height = -13", false},
      {"TMediaPlayer", "Visible = False", true},
      {"TTimer", "Left = 1", false},
      {"TTimer", "Interval = 10", true},
      {"TLabel", "Interval = 10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + ": " + c.setting);
    const std::string text = std::string("object Test: TTestForm\n  object Part: ") + c.class_name +
                             "\n    " + c.setting + "\n  end\nend\n";
    // The setting's name is the text before the first space, so "Font.Height = -13" gives
    // "Font.Height", dot included.
    const std::string name = std::string(c.setting).substr(0, std::string(c.setting).find(' '));
    TTestForm form(nullptr);
    try {
      ReadFormDescription(form, text, "test.txt", TestPictures());
      EXPECT_TRUE(c.taken) << "read without an error";
    } catch (const EReadError& error) {
      EXPECT_FALSE(c.taken) << error.what();
      // The whole message is compared, so a setting refused for its value instead of its name does
      // not pass as unknown.
      EXPECT_EQ(std::string(error.what()), "test.txt line 3: unknown property " + name);
    }
  }
}

// Reading the slider's settings moves it as the program does, which is no change the form hears
// of: only the user's moves are.
TEST(ReadDescription, ReadingTheSliderRaisesNoChange) {
  TTestForm form(nullptr);
  // OnChange stands before Min, Max and Position, so a reader that applies settings in turn has
  // the handler attached when the slider moves to 700, and a change raised then would show in
  // clicks.
  ReadFormDescription(form, R"(object Test: TTestForm
  object Speed: TTrackBar
    OnChange = Clicked
    Min = 500
    Max = 1000
    Position = 700
    Frequency = 1
  end
end
)",
                      "test.txt", TestPictures());
  EXPECT_EQ(form.clicks, 0);
}

// The player's settings it has no use for are read for their values only: a well-formed one
// is taken, a malformed one is an error that names it.
TEST(ReadDescription, PlayerChecksTheValuesOfTheSettingsItIgnores) {
  struct Case {
    const char* setting;
    const char* error;  // empty when the setting is taken
  };
  // A setting being ignored does not loosen its syntax: Shareable accepts True but not 1, and
  // dtCDAudio is refused although two other device types are taken.
  const Case cases[] = {
      {"VisibleButtons = [btPlay, btEject]", ""},
      {"VisibleButtons = [btFly]", "btFly"},
      {"Shareable = True", ""},
      {"Shareable = 1", "True or False"},
      {"DeviceType = dtWaveAudio", ""},
      {"DeviceType = dtAutoSelect", ""},
      {"DeviceType = dtCDAudio", "unknown value dtCDAudio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string text =
        std::string("object Test: TTestForm\n  object Player: TMediaPlayer\n    ") + c.setting +
        "\n  end\nend\n";
    TTestForm form(nullptr);
    try {
      ReadFormDescription(form, text, "test.txt", TestPictures());
      EXPECT_STREQ(c.error, "") << "read without an error";
    } catch (const EReadError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("test.txt line 3: ", 0), 0u) << message;
      // Needed beside the next check, because an empty string is found in any message and a
      // setting that should have been taken would otherwise pass with an error.
      EXPECT_NE(std::string(c.error), "") << message;
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
  }
}

// A form read from a description file on disk, with pictures looked up beside it, as the
// built-in window is read from its resource.
class TFileForm : public TTestForm {
 public:
  // The bindings are inherited from TTestForm, so the description must still name TTestForm as its
  // root class, as kWellFormed does.
  explicit TFileForm(std::string path) : TTestForm(nullptr), path_(std::move(path)) {}
  // BuildForm takes the description from here, so returning a path on disk is enough to send it to
  // that file.
  std::string DescriptionResource() const override { return path_; }

 private:
  std::string path_;
};

TEST(ReadDescription, PictureMissingBesideTheDescriptionNamesTheFileAndLine) {
  // The folder is deleted with its contents when this object is destroyed, so it is declared
  // before all that uses it.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("form.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(WithLine(11, "    Picture.Data = TBitmap 'gone.bmp'").c_str());
  // Written bytes may still be in the QFile's buffer; closing puts them on disk before BuildForm
  // opens the same path.
  file.close();
  TFileForm form(path.toStdString());
  try {
    BuildForm(form);
    ADD_FAILURE() << "built without an error";
  } catch (const EReadError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind(path.toStdString() + " line 11: ", 0), 0u) << message;
    // The message must hold the picture's full path in the temporary folder, which shows that the
    // bare name gone.bmp was looked up beside the description.
    EXPECT_NE(message.find(folder.filePath("gone.bmp").toStdString()), std::string::npos)
        << message;
  }
}

}  // namespace
