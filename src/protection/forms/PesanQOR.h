// The notice that slides in at the bottom right of the screen when protection is
// switched, rests for twenty seconds and slides out again.
#pragma once

#include <string>

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "views/AbuttonView.h"

namespace protection {

/// Positions are kept in twips (15 to a pixel), in which the slide's steps are given.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kNoticeHeightTwips = 2685;
inline constexpr int kNoticeWidthTwips = 4500;
/// The slide-out closes the notice once its top is this far down the screen.
inline constexpr int kNoticeCloseTopTwips = 11000;

class PesanQOR final : public ui::Form {
 public:
  /// `website` ends the hidden expiry line.
  PesanQOR(ui::Runtime& runtime, const std::string& website);

  ui::PictureBox Pic{*this, "Pic"};
  ui::Label Label1{Pic, "Label1", "Caption"};
  ui::Label Label2{Pic, "Label2"};
  ui::Label Label3{Pic, "Label3"};
  /// The shield of protection on, and over it the warning shield of protection off.
  ui::PictureBox Picture2{Pic, "Picture2"};
  ui::Image Image2{Pic, "Image2"};
  ui::Hosted<views::AbuttonView> Abutton1{Pic, "Abutton1", "隐藏"};
  ui::Timer Timer1{*this, "Timer1", 50, true};
  ui::Timer Timer2{*this, "Timer2", 50, false};
  ui::Timer Timer3{*this, "Timer3", 20000, true};

  /// Puts the notice just below the bottom edge of the screen, at its right edge, above
  /// the other windows.
  void Form_Load();
  /// Slide in: 100 twips up per tick until it rests above the bottom.
  void Timer1_Timer();
  /// Slide out: 100 twips down per tick; closes once low enough.
  void Timer2_Timer();
  /// After twenty seconds the slide-out starts.
  void Timer3_Timer();
  /// "隐藏": the slide-out starts at once.
  void Abutton1_Click() { Timer2.SetEnabled(true); }

  /// The top edge, in twips from the top of the screen.
  int TopTwips() const { return topTwips_; }

 private:
  void Layout();
  void Place();
  int ScreenHeightTwips() const;
  int topTwips_ = 0;
  int leftTwips_ = 0;
};

}  // namespace protection
