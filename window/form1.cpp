// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "window/form1.h"

// Ties the names used in the window's stored description to members of the form class. Bindings
// supplies the table of names, and DescriptionResource says where the description is found. The
// constructor only passes its owner on, so the component pointers start out null.
TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {}

const FormBindings& TForm1::Bindings() const {
  // Built on the first call and shared by every form, which works because the entries are pointers
  // to members, not to one object's data. The strings must match the description; the compiler
  // cannot check them.
  static const FormBindings kBindings{
      "TForm1",
      {
          BindField("back", &TForm1::back),
          BindField("Image1", &TForm1::Image1),
          BindField("Image2", &TForm1::Image2),
          BindField("Image3", &TForm1::Image3),
          BindField("Image4", &TForm1::Image4),
          BindField("Image5", &TForm1::Image5),
          BindField("Timer1", &TForm1::Timer1),
          BindField("Button1", &TForm1::Button1),
          BindField("Label1", &TForm1::Label1),
          BindField("MediaPlayer1", &TForm1::MediaPlayer1),
          BindField("Label2", &TForm1::Label2),
          BindField("TrackBar1", &TForm1::TrackBar1),
          BindField("Label3", &TForm1::Label3),
      },
      {
          BindHandler("Timer1Timer", &TForm1::Timer1Timer),
          BindHandler("FormCreate", &TForm1::FormCreate),
          BindHandler("Button1Click", &TForm1::Button1Click),
          BindHandler("Image2Click", &TForm1::Image2Click),
          BindHandler("Image1Click", &TForm1::Image1Click),
          BindHandler("Image4Click", &TForm1::Image4Click),
          BindHandler("Image3Click", &TForm1::Image3Click),
          BindHandler("Image5Click", &TForm1::Image5Click),
          BindHandler("TrackBar1Change", &TForm1::TrackBar1Change),
      },
  };
  return kBindings;
}

std::string TForm1::DescriptionResource() const { return ":/window/form1.txt"; }
