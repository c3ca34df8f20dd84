// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/form.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMargins>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/components/control_observer.h"
#include "platform/components/form_window_internal.h"
#include "platform/components/frame_extents_p.h"
#include "platform/components/graphic_control.h"
#include "platform/components/win_control.h"
#include "platform/components/window_placement_p.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/exceptions.h"
#include "platform/ground/qt_convert_internal.h"
#include "platform/properties/font_properties.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

namespace {

// Right and bottom edges are exclusive: a rectangle at left 0 with width 10 does not meet one at
// left 10, since 10 < 10 fails. The 64-bit sum keeps a start near the top of the int range from
// overflowing.
bool Meets(const TRect& a, const TRect& b) {
  // In 64 bits, as a control's edges may lie anywhere an int reaches.
  const auto end = [](int start, int size) { return std::int64_t{start} + size; };
  return a.left < end(b.left, b.width) && b.left < end(a.left, a.width) &&
         a.top < end(b.top, b.height) && b.top < end(a.top, a.height);
}

}  // namespace

// window_ is the first member, so FormWindow gets a form whose other fields are not yet
// initialised; its constructor just keeps the reference. UpdateFrame waits for the body, when the
// size and border defaults are in place.
TForm::TForm(TComponent* owner) : TComponent(owner), window_(std::make_unique<FormWindow>(*this)) {
  UpdateFrame();
}

TForm::~TForm() {
  // Controls tell the form and its window as they go (ForgetControl): they go first.
  DestroyComponents();
}

QWidget* TForm::Handle() const { return window_.get(); }

TRect TForm::ClientAreaInWindow() const {
  const QRect client = window_->ClientArea();
  return {client.x(), client.y(), client.width(), client.height()};
}

const FormBindings& TForm::Bindings() const {
  static const FormBindings kNone{"TForm", {}, {}};
  return kNone;
}

std::string TForm::DescriptionResource() const { return {}; }

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  window_->setWindowTitle(ToQString(caption_));
}

void TForm::SetClientWidth(int width) {
  client_width_ = width;
  UpdateFrame();
}

void TForm::SetClientHeight(int height) {
  client_height_ = height;
  UpdateFrame();
}

void TForm::SetColor(TColor color) {
  color_ = color;
  window_->update();
}

void TForm::SetFont(const TFont& font) {
  font_ = font;
  window_->setFont(ToQFont(font_));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  border_style_ = style;
  UpdateFrame();
}

void TForm::SetBorderIcons(const TBorderIcons& icons) {
  border_icons_ = icons;
  UpdateFrame();
}

void TForm::SetIcon(const std::vector<unsigned char>& image_file) {
  // fromRawData does not copy: the array borrows image_file's storage, which is enough because
  // reading ends before this method returns.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(image_file.data()),
                                             static_cast<qsizetype>(image_file.size()));
  QBuffer buffer(&bytes);
  // With the format named and guessing off, the reader neither probes nor loads the image
  // plugins (SVG, JPEG, GIF, ...), which would cost start-up time for a PNG it reads itself.
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  const QImage image = reader.read();
  // Throwing here leaves the previous window icon in place.
  if (image.isNull()) throw EInvalidGraphic("Icon image is not valid");
  window_->setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

// Rebuilds the window flags and size limits from the stored fields, so the setters may run in any
// order and each ends in a consistent window. A fixed border drops the maximize button even when
// border_icons_ asks for it.
void TForm::UpdateFrame() {
  const bool fixed = border_style_ == TFormBorderStyle::bsSingle;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (border_icons_.system_menu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (border_icons_.minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (border_icons_.maximize && !fixed) flags |= Qt::WindowMaximizeButtonHint;
  if (fixed) flags |= Qt::MSWindowsFixedSizeDialogHint;
  // setWindowFlags hides a window that is showing, so a change of size alone must not reach it.
  if (window_->windowFlags() != flags) window_->setWindowFlags(flags);
  if (fixed) {
    window_->setFixedSize(client_width_, client_height_);
  } else {
    // Lifts the limits an earlier setFixedSize left behind; with them in place, resize would be
    // held to the old size.
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->resize(client_width_, client_height_);
  }
}

void TForm::PlaceOnScreen() {
  if (position_ == TPosition::poDesigned) {
    window_->move(left_, top_);
    return;
  }
  // The whole window, frame included, goes to the middle. An X11 window manager tells the
  // frame before the window is shown where it can; otherwise the platform's guess serves, and
  // the window is placed again once its frame is known if that turns out otherwise: told by the
  // window manager once it has framed the window, before the window is painted, where it tells
  // it then (KWin), or else as Qt finds it once the window is exposed.
  window_->winId();
  const QWindow& handle = *window_->windowHandle();
  if (const std::optional<QMargins> told = FrameExtentsBeforeShow(handle)) {
    Centre(*told);
    return;
  }
  frame_to_confirm_ = std::make_unique<QMargins>(handle.frameMargins());
  Centre(*frame_to_confirm_);
  frame_to_be_told_ = ManagerTellsFrameExtents(handle);
  if (frame_to_be_told_) window_->AwaitFrameExtents(true);
}

void TForm::Centre(const QMargins& frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the window keeps the position it has.
  if (screen == nullptr) return;
  const QPoint client =
      CentredClientPosition(screen->availableGeometry(), {client_width_, client_height_}, frame);
  window_->setGeometry(QRect(client, window_->size()));
}

void TForm::WindowExposed() {
  if (frame_to_confirm_ == nullptr || frame_to_be_told_) return;
  const std::unique_ptr<QMargins> placed_with = std::move(frame_to_confirm_);
  const QMargins frame = window_->windowHandle()->frameMargins();
  if (frame != *placed_with) Centre(frame);
}

void TForm::FrameTold(const QMargins& frame) {
  if (frame_to_confirm_ == nullptr || !frame_to_be_told_) return;
  const std::unique_ptr<QMargins> placed_with = std::move(frame_to_confirm_);
  if (frame != *placed_with) Centre(frame);
}

void TForm::SizeRestored() {
  if (position_ == TPosition::poDesigned) return;
  // The frame as Qt has it may still be the one of the larger state; where the window manager
  // tells the frame once it has put it back, the window is centred by that too.
  const QWindow& handle = *window_->windowHandle();
  frame_to_confirm_ = std::make_unique<QMargins>(handle.frameMargins());
  Centre(*frame_to_confirm_);
  frame_to_be_told_ = ManagerTellsFrameExtents(handle);
  if (frame_to_be_told_) window_->AwaitFrameExtents(false);
}

void TForm::ClientAreaMoved() {
  for (TWinControl* control : WinControls()) control->PlaceWidget();
}

void TForm::Show() {
  // Placing once lets a window that is hidden and shown again stay where the user moved it.
  if (!placed_) {
    PlaceOnScreen();
    placed_ = true;
  }
  window_->show();
  for (TWinControl* control : WinControls()) {
    if (control->CanFocus()) {
      control->SetFocus();
      break;
    }
  }
}

void TForm::Close() { window_->close(); }

bool TForm::Showing() const { return window_->isVisible(); }

void TForm::Loaded() {
  // Must come first: it clears the loading flag, and TabOrderChanged returns early while that is
  // set.
  TComponent::Loaded();
  UpdateFrame();
  TabOrderChanged();
}

std::vector<TWinControl*> TForm::WinControls() const {
  std::vector<TWinControl*> controls;
  for (TComponent* component : Components()) {
    if (auto* control = dynamic_cast<TWinControl*>(component)) controls.push_back(control);
  }
  // Stability settles ties: controls created with TabOrder 2, 0, 0 come out as second, third,
  // first, so equal values keep creation order.
  std::stable_sort(controls.begin(), controls.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return controls;
}

TGraphicControl* TForm::GraphicControlAt(int x, int y) const {
  const auto& components = Components();
  // Runs against the order of PaintControls, so where controls overlap the click goes to the one
  // drawn last.
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    auto* control = dynamic_cast<TGraphicControl*>(*it);
    if (control != nullptr && control->Visible() && control->BoundsRect().Contains(x, y)) {
      return control;
    }
  }
  return nullptr;
}

void TForm::PaintControls(QPainter& painter, const TRect& area) {
  for (TComponent* component : Components()) {
    auto* control = dynamic_cast<TGraphicControl*>(component);
    if (control == nullptr || !control->Visible() || !Meets(control->BoundsRect(), area)) {
      continue;
    }
    const TRect& bounds = control->BoundsRect();
    painter.save();
    // Within the painter's own clip: the client area's edges cut the controls.
    painter.setClipRect(ToQRect(bounds), Qt::IntersectClip);
    painter.translate(bounds.left, bounds.top);
    try {
      control->Paint(painter);
    } catch (const std::exception& error) {
      // A modal box cannot open inside a paint: report once the paint is over.
      ReportErrorLater(error);
    }
    painter.restore();
  }
}

void TForm::InvalidateRect(const TRect& rect) {
  window_->update(ToQRect(rect).translated(window_->ClientArea().topLeft()));
}

void TForm::TabOrderChanged() {
  // While loading, each stored TabOrder would trigger a new sort over half-read values; Loaded
  // makes a single pass instead.
  if (Loading()) return;
  const std::vector<TWinControl*> controls = WinControls();
  // Links neighbours pairwise: A, B, C gives (A, B) then (B, C). Starting at 1 means that an empty
  // list or a single control makes no call.
  for (std::size_t i = 1; i < controls.size(); ++i) {
    QWidget::setTabOrder(controls[i - 1]->Handle(), controls[i]->Handle());
  }
}

void TForm::ForgetControl(TControl* control) {
  // Called from ~TControl, when the derived parts of the control are already gone, so the pointer
  // serves for comparison only. It also needs window_ alive, which is why ~TForm destroys the
  // controls in its body.
  window_->Forget(control);
  if (ControlObserver* observer = InstalledControlObserver()) observer->Removed(control);
}

namespace {

// The form's own settings; its font's come with them.
PropertyList<TForm> FormSettings() {
  return {
      {"Caption", SetWith(&TForm::SetCaption, &PropertyValue::AsString)},
      {"ClientWidth", SetWith(&TForm::SetClientWidth, &PropertyValue::AsInt)},
      {"ClientHeight", SetWith(&TForm::SetClientHeight, &PropertyValue::AsInt)},
      {"Left", SetWith(&TForm::SetLeft, &PropertyValue::AsInt)},
      {"Top", SetWith(&TForm::SetTop, &PropertyValue::AsInt)},
      {"Color", SetWith(&TForm::SetColor, &PropertyValue::AsColor)},
      {"BorderStyle",
       [](TForm& form, const PropertyValue& value) {
         form.SetBorderStyle(
             value.AsEnum<TFormBorderStyle>({{"bsSingle", TFormBorderStyle::bsSingle},
                                             {"bsSizeable", TFormBorderStyle::bsSizeable}}));
       }},
      {"BorderIcons",
       [](TForm& form, const PropertyValue& value) {
         const auto icons = value.AsSetOf({"biSystemMenu", "biMinimize", "biMaximize"});
         // The flags follow the field order of TBorderIcons: a stored set holding just biMinimize
         // gives {false, true, false}.
         form.SetBorderIcons({icons.contains("biSystemMenu"), icons.contains("biMinimize"),
                              icons.contains("biMaximize")});
       }},
      {"Position",
       [](TForm& form, const PropertyValue& value) {
         // Both centring values are accepted, and PlaceOnScreen treats them alike.
         form.SetPosition(
             value.AsEnum<TPosition>({{"poDesigned", TPosition::poDesigned},
                                      {"poScreenCenter", TPosition::poScreenCenter},
                                      {"poDesktopCenter", TPosition::poDesktopCenter}}));
       }},
      {"Icon",
       [](TForm& form, const PropertyValue& value) {
         // Read outside the try, so a failure to get the bytes keeps its own exception; one from
         // SetIcon is rethrown as EDamagedPicture with the stored value added.
         const std::vector<std::uint8_t> bytes = value.AsFileBytes();
         try {
           form.SetIcon(bytes);
         } catch (const std::exception& error) {
           throw EDamagedPicture(value.AsString(), error.what());
         }
       }},
      // The layout is in pixels at 96 per inch with 13-pixel text; Qt scales for the screen.
      {"PixelsPerInch", [](TForm&, const PropertyValue& value) { value.AsInt(); }},
      {"TextHeight", [](TForm&, const PropertyValue& value) { value.AsInt(); }},
      {"OnCreate", StoreWith(&TForm::OnCreate, &PropertyValue::AsHandler)},
  };
}

}  // namespace

const PropertyTable& TForm::Properties() const {
  // Built on the first call and then shared by all forms, so the returned reference stays valid
  // after any one form is gone.
  static const PropertyTable properties =
      PropertyTable::Of<TForm>(TComponent::Properties(), WithFontProperties<TForm>(FormSettings()));
  return properties;
}
