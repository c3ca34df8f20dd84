// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/components/control_parent.h"
#include "platform/ground/color.h"
#include "platform/ground/font.h"
#include "platform/ground/rect.h"
#include "platform/properties/form_bindings.h"

class QMargins;
class QPainter;
class QWidget;
class TControl;
class TGraphicControl;
class TWinControl;
class FormWindow;

enum class TFormBorderStyle { bsSingle, bsSizeable };
enum class TPosition { poDesigned, poScreenCenter, poDesktopCenter };

// Which buttons the window's title bar offers.
struct TBorderIcons {
  bool system_menu = true;
  bool minimize = true;
  bool maximize = true;
};

// A top-level window holding controls. A subclass describes itself in a stored description
// (read by Build) and names its fields and handlers in Bindings(). The form paints its graphic
// controls in creation order over its colour and routes clicks to them; its windowed controls
// lie above them.
class TForm : public TComponent, public ControlParent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  QWidget* Handle() const override;
  TRect ClientAreaInWindow() const override;

  // The fields and handlers the stored description may name, and the form's class name.
  virtual const FormBindings& Bindings() const;
  // The Qt resource path of the stored description (read by BuildForm); pictures are looked
  // up beside it.
  virtual std::string DescriptionResource() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  // The stored screen position, used only with poDesigned.
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetLeft(int left) { left_ = left; }
  void SetTop(int top) { top_ = top; }
  TColor Color() const override { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const override { return font_; }
  void SetFont(const TFont& font);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  const TBorderIcons& BorderIcons() const { return border_icons_; }
  void SetBorderIcons(const TBorderIcons& icons);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  // The window icon: the bytes of a PNG file, read by Qt's built-in reader so that no image
  // plugin is loaded for it. Throws EInvalidGraphic for anything else.
  void SetIcon(const std::vector<unsigned char>& image_file);

  TNotifyEvent OnCreate;

  // Shows the window (placing it on first show) and gives the focus to the first windowed
  // control in Tab order that can take it.
  void Show();
  void Close();
  bool Showing() const;

  void Loaded() override;
  const PropertyTable& Properties() const override;

  // The windowed controls, in Tab order.
  std::vector<TWinControl*> WinControls() const override;
  // The topmost visible graphic control whose bounds hold (x, y), searching from the last
  // created to the first; null if none.
  TGraphicControl* GraphicControlAt(int x, int y) const;
  // Paints the visible graphic controls that meet `area`, in creation order, on a painter whose
  // origin is the client area's top-left; its clip, if any, cuts them too.
  void PaintControls(QPainter& painter, const TRect& area);

  // Called by its window when it is first exposed on the screen, its frame known by then.
  void WindowExposed();
  // Called by its window when the window manager tells the frame it put around the window.
  void FrameTold(const QMargins& frame);
  // Called by its window when it is back to its own size after the desktop forced another, or
  // full-screen or maximized, on it: a centred window is centred again.
  void SizeRestored();
  // Called by its window when it is resized, which may move the client area in it: the windowed
  // controls keep their place in the client area.
  void ClientAreaMoved();

  // What its controls ask of it (see ControlParent).
  void InvalidateRect(const TRect& rect) override;
  void TabOrderChanged() override;
  void ForgetControl(TControl* control) override;

 private:
  void UpdateFrame();
  void PlaceOnScreen();
  // Centres the window on the screen, taking its frame to be `frame`.
  void Centre(const QMargins& frame);

  std::unique_ptr<FormWindow> window_;
  std::string caption_;
  int client_width_ = 320;
  int client_height_ = 240;
  int left_ = 0;
  int top_ = 0;
  TColor color_ = clBtnFace;
  TFont font_;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_;
  TPosition position_ = TPosition::poDesigned;
  bool placed_ = false;
  // The frame the window was centred with while it is still to be checked once shown; null
  // otherwise. Checked by what the window manager tells where it tells the frame only after
  // the window is framed, otherwise by what Qt finds once the window is exposed.
  std::unique_ptr<QMargins> frame_to_confirm_;
  bool frame_to_be_told_ = false;
};
