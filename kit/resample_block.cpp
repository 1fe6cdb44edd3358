/*
 * Builds the resampling controls a tool window shares: a frame of three scheme options, two
 * grouping options, and boxes for repetitions, ratio and key variable. The constructor captions
 * them, place() lays them out from a corner, load() sets defaults, and choice() reads them into a
 * ResampleChoice through ResampleTexts.
 */
#include "kit/resample_block.h"

namespace tv {

ResampleBlock::ResampleBlock(Form* form)
    : Frame1(form, "Frame1"),
      Option2(form, "Option2", &Frame1),
      Option1(form, "Option1", &Frame1),
      Option3(form, "Option3", &Frame1),
      Option4(form, "Option4"),
      Option5(form, "Option5"),
      Label12(form, "Label12"),
      Label14(form, "Label14"),
      Text3(form, "Text3"),
      Label13(form, "Label13"),
      Label15(form, "Label15"),
      Label17(form, "Label17"),
      Text1(form, "Text1"),
      Label4(form, "Label4"),
      Text2(form, "Text2"),
      Label5(form, "Label5") {
    Frame1.setCaption("再サンプリング方法");
    Option2.setCaption("全データを使う");
    Option1.setCaption("重複を許してもとのデータと同じ個数をサンプリング（bootstrap用）");
    Option3.setCaption("一定の比率でデータを２分．サンプル後の個数は一定（モデル検証用）");
    Option4.setCaption("図形（１行）を単位として再サンプリング");
    Option5.setCaption("変数値ごとにまとめて再サンプリング");
    Label12.setCaption("くりかえし");
    Label14.setCaption("回");
    Label13.setCaption("確率・比率");
    Label15.setCaption("％");
    Label17.setCaption("(bootstrap以外)");
    Label4.setCaption("キーにする変数を選択");
}

void ResampleBlock::place(int left, int top) {
    Frame1.move(left, top, 6700, 1300);
    // Option1 to Option3 sit inside Frame1, so their positions are relative to the frame, not
    // offset by left and top.
    Option2.move(120, 260, 6400, 300);
    Option1.move(120, 580, 6400, 300);
    Option3.move(120, 900, 6400, 300);
    Option4.move(left, top + 1400, 6400, 300);
    Option5.move(left, top + 1720, 6400, 300);
    // The row of boxes starts 140 below Option5's bottom (1720 + 300 + 140 = 2160); labels sit 40
    // lower to line up with the boxes' text.
    const int row = top + 2160;
    Label12.move(left, row + 40, 1200, 255);
    Text3.move(left + 1300, row, 800, 300);
    Label14.move(left + 2150, row + 40, 300, 255);
    Label13.move(left + 2600, row + 40, 1200, 255);
    Text1.move(left + 3850, row, 700, 300);
    Label15.move(left + 4600, row + 40, 300, 255);
    Label17.move(left + 4950, row + 40, 1750, 255);
    Label4.move(left, row + 460, 2200, 255);
    Text2.move(left + 2300, row + 420, 2000, 300);
    Label5.move(left, row + 840, 4300, 255);
}

void ResampleBlock::load(const std::string& repetitions) {
    // Defaults: all data, grouping by figure, a ratio of 50 and no key; the repetitions come from
    // the caller.
    Option2.setValue(true);
    Option4.setValue(true);
    Text1.setText("50");
    Text2.setText("");
    Text3.setText(repetitions);
    Label5.setCaption("");
}

SampleScheme ResampleBlock::scheme() const {
    // Option1 is tested before Option3; with neither checked, the default Option2 included, the
    // scheme is All.
    if (Option1.value()) return SampleScheme::Bootstrap;
    if (Option3.value()) return SampleScheme::Split;
    return SampleScheme::All;
}

std::string ResampleBlock::choice(int figures, ResampleChoice& out) const {
    out.scheme = scheme();
    out.byGroup = Option5.value();
    out.key = Text2.text();
    // The repetitions and ratio are parsed from Text3 and Text1 for the chosen scheme and figure
    // count; the string ResampleTexts returns is passed back as is.
    return ResampleTexts(Text3.text(), Text1.text(), out.scheme, figures, out.repetitions, out.ratio);
}

}  // namespace tv
