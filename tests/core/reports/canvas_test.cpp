// The page canvas the printed inquiries are drawn on: where lines fall, when a
// page is full, and what every page gets when the document is finished.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/reports/canvas.h"

namespace rvm::report {
namespace {

TEST(CanvasTest, LinesAdvanceByTheFontAndCountDownToTheBottomMargin) {
    Canvas canvas(kLandscapeA4);
    canvas.SetMargins(0.3, 0.5, 1.0);
    canvas.SetFont("Courier New Cyr", 9);
    EXPECT_DOUBLE_EQ(canvas.LineHeight(), 0.15);
    canvas.MoveTo(4.0, 0.5);
    canvas.NewLine();
    EXPECT_DOUBLE_EQ(canvas.XPos(), 0.3);
    EXPECT_DOUBLE_EQ(canvas.YPos(), 0.65);

    // 8.27 - 1.0 - 0.65 = 6.62 inches: 44 lines of 0.15 and a bit.
    EXPECT_EQ(canvas.LinesLeft(), 44);
    canvas.SetYPos(7.1);
    EXPECT_EQ(canvas.LinesLeft(), 1);
    canvas.NewLine();
    EXPECT_EQ(canvas.LinesLeft(), 0);
    canvas.NewLine();
    EXPECT_EQ(canvas.LinesLeft(), 0);

    // Reaching the last line by many small steps must not lose it to
    // rounding: with the margin at 7.25, 44 lines from 0.5 leave exactly one.
    canvas.SetMargins(0.3, 0.5, 8.27 - 7.25);
    canvas.SetYPos(0.5);
    for (int i = 0; i < 44; ++i) canvas.NewLine();
    EXPECT_EQ(canvas.LinesLeft(), 1);

    canvas.SetFont("Arial", 7);
    canvas.NewPage();
    EXPECT_DOUBLE_EQ(canvas.YPos(), 0.5);
    EXPECT_DOUBLE_EQ(canvas.XPos(), 0.3);
    EXPECT_NEAR(canvas.LineHeight(), 7 * 1.2 / 72, 1e-12);
}

TEST(CanvasTest, FontSlotsKeepAFontUntilRestored) {
    Canvas canvas;
    EXPECT_EQ(canvas.CurrentFont(), (Font{"Arial", 10}));
    canvas.SaveFont(1);
    canvas.SetFont("Courier New Cyr", 9);
    canvas.SaveFont(2);
    canvas.SetFont("Arial", 7);
    canvas.RestoreFont(1);
    EXPECT_EQ(canvas.CurrentFont(), (Font{"Arial", 10}));
    canvas.RestoreFont(2);
    EXPECT_EQ(canvas.CurrentFont(), (Font{"Courier New Cyr", 9}));
    EXPECT_THROW(canvas.RestoreFont(3), std::logic_error);
}

TEST(CanvasTest, TextsKeepTheirPlaceAlignmentAndFont) {
    Canvas canvas;
    canvas.SetMargins(0.3, 0.5, 1.0);
    canvas.MoveTo(2.0, 1.0);
    canvas.SetFont("Arial Black", 10);
    canvas.Print("here");
    canvas.PrintLeft("left", 0.5);
    canvas.PrintRight("right", 7.0);
    canvas.PrintXY(3.2, 2.5, "there");
    canvas.DrawPicture("ZefLogo", 0.5, 0.24, 1.0, 0.54);
    const Document d = canvas.Finish();

    ASSERT_EQ(d.pages.size(), 1u);
    const auto& texts = d.pages[0].texts;
    ASSERT_EQ(texts.size(), 4u);
    struct Expected {
        double x, y;
        const char* text;
        Align align;
    };
    const Expected expected[] = {{2.0, 1.0, "here", Align::Left},
                                 {0.5, 1.0, "left", Align::Left},
                                 {7.0, 1.0, "right", Align::Right},
                                 {3.2, 2.5, "there", Align::Left}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_DOUBLE_EQ(texts[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(texts[i].y, expected[i].y);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].align, expected[i].align);
        EXPECT_EQ(texts[i].font, (Font{"Arial Black", 10}));
    }
    ASSERT_EQ(d.pages[0].pictures.size(), 1u);
    const PictureItem& logo = d.pages[0].pictures[0];
    EXPECT_EQ(logo.picture, "ZefLogo");
    EXPECT_DOUBLE_EQ(logo.left, 0.5);
    EXPECT_DOUBLE_EQ(logo.top, 0.24);
    EXPECT_DOUBLE_EQ(logo.right, 1.0);
    EXPECT_DOUBLE_EQ(logo.bottom, 0.54);
    EXPECT_TRUE(d.landscape);
    EXPECT_DOUBLE_EQ(d.pageWidth, 11.69);
    EXPECT_DOUBLE_EQ(d.pageHeight, 8.27);
}

// The footer of a page is drawn when the page is closed, in the font that was
// current then, and knows its page number; the page count is filled in only
// when the document is complete.
TEST(CanvasTest, EveryPageGetsItsFooterWithTheFontOfItsEnd) {
    Canvas canvas;
    canvas.SetFooter([](Canvas& c) {
        c.MoveTo(1.0, c.PageHeight() - 0.2);
        c.PrintRight("стр." + std::to_string(c.PageNumber()) + " от " + Canvas::TotalPages(),
                     7.0);
    });
    const char* fonts[] = {"Arial", "Courier New Cyr", "Arial Black"};
    for (int page = 0; page < 3; ++page) {
        if (page > 0) canvas.NewPage();
        canvas.SetFont(fonts[page], 9);
        canvas.Print("body");
    }
    const Document d = canvas.Finish();

    ASSERT_EQ(d.pages.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const auto& texts = d.pages[std::size_t(page)].texts;
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].font.name, fonts[page]);
        EXPECT_DOUBLE_EQ(texts[1].y, 8.27 - 0.2);
    }
    EXPECT_EQ(PlainText(d),
              "body\nстр.1 от 3\n\fbody\nстр.2 от 3\n\fbody\nстр.3 от 3\n\f");
}

}  // namespace
}  // namespace rvm::report
