#include "app/calculator_window_resource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/calculator_picture.h"
#include "runtime/files/store_choice.h"
#include "runtime/windows/backend.h"

namespace app {
namespace {

using rt::ControlKind;

// One control of the window as the user meets it. Sizes of 0 are the content's default.
struct Expected {
  int number;
  ControlKind kind;
  int x, y, width, height;
  const char* text;       // byte for byte
  int icon;               // standard icon id; 0 none
  const char* picture;    // "" none
  int binding;            // 0 none
  bool input;             // bold, on the window's green-grey
  std::optional<std::pair<double, double>> range;
};

const std::vector<Expected>& Controls() {
  static const std::vector<Expected> controls = {
      {kAboutButton, ControlKind::kButton, 161, 25, 22, 20, "", 32517, "", 0, false, {}},
      // The total, like the count, is a text the window fills in full.
      {kTotalReturnShown, ControlKind::kString, 123, 73, 0, 0, "", 0, "", kBindTotalReturn, false,
       {}},
      {kOddsList, ControlKind::kList, 31, 16, 59, 98, "", 0, "", kBindListQueue, true, {}},
      {kInfoLine, ControlKind::kPrompt, 95, 15, 0, 0,
       "\xD0\xA1\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD0\xB0 \xD1\x81\xD1\x82\xD0\xB0\xD0\xB2"
       "\xD0\xBE\xD0\xBA",  // "Система ставок"
       0, "", 0, false, {}},
      {kEventCountEntry, ControlKind::kEntry, 95, 36, 25, 10, "", 0, "n3", kBindEventCount, true,
       {}},
      {kSystemSizeSpin, ControlKind::kSpin, 125, 36, 30, 10, "", 0, "n2", kBindSystemSize, true,
       std::make_pair(1.0, 9.0)},
      {kHelpButton, ControlKind::kButton, 161, 83, 22, 20, "", 32515, "", 0, false, {}},
      {kStakePrompt, ControlKind::kPrompt, 95, 51, 0, 0,
       "\xD0\xA1\xD1\x83\xD0\xBC.- 1 \xD0\xB2\xD0\xB0\xD1\x80 :",  // "Сум.- 1 вар :"
       0, "", 0, false, {}},
      {kInsertButton, ControlKind::kButton, 109, 89, 15, 12, "+", 0, "", 0, false, {}},
      {kChangeButton, ControlKind::kButton, 125, 89, 15, 12, "?", 0, "", 0, false, {}},
      {kVariantsPrompt, ControlKind::kPrompt, 95, 62, 0, 0,
       "\xD0\x9A\xD0\xBE\xD0\xBB-\xD0\xB2\xD0\xBE \xD0\xB2\xD0\xB0\xD1\x80.:",  // "Кол-во вар.:"
       0, "", 0, false, {}},
      {kDeleteButton, ControlKind::kButton, 141, 89, 15, 12, "--", 0, "", 0, false, {}},
      // The count is a text the window fills in full, not a number through a picture.
      {kVariantCountShown, ControlKind::kString, 141, 62, 0, 0, "", 0, "", kBindVariantCount,
       false, {}},
      {kClearButton, ControlKind::kButton, 93, 89, 15, 12, "\xD0\xA1", 0, "", 0, false, {}},
      {kStakeEntry, ControlKind::kEntry, 145, 50, 29, 10, "", 0, "n_7.2", kBindStakePerVariant,
       true, {}},
      {kPicture, ControlKind::kImage, 1, 1, 0, 0, "", 0, "", 0, false, {}},
      {kCalculateButton, ControlKind::kButton, 93, 102, 63, 12,
       "\xD0\xA0\xD0\xB0\xD1\x81\xD1\x87\xD0\xB5\xD1\x82",  // "Расчет"
       0, "", 0, false, {}},
      {kTotalPrompt, ControlKind::kPrompt, 95, 73, 0, 0,
       "\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0 :",  // "Сумма :"
       0, "", 0, false, {}},
      {kEventsPrompt, ControlKind::kPrompt, 97, 25, 0, 0, "\xD0\xB8\xD0\xB7 :",  // "из :"
       0, "", 0, false, {}},
      {kSizePrompt, ControlKind::kPrompt, 125, 25, 0, 0, "\xD0\xBF\xD0\xBE :",  // "по :"
       0, "", 0, false, {}},
  };
  return controls;
}

TEST(CalculatorWindowResourceTest, EveryControlIsWhereItsNumberSaysWithItsContent) {
  RegisterCalculatorWindowResource();
  const rt::WindowResource* r = rt::FindWindowResource(kCalculatorResource, kCalculatorWindowLabel);
  ASSERT_EQ(r, &CalculatorWindowResource());
  EXPECT_EQ(r->label, "P1$WINDOW");
  EXPECT_EQ(r->caption, "");
  EXPECT_EQ(r->font.face, "MS Sans Serif");
  EXPECT_EQ(r->font.points, 8);
  EXPECT_EQ(r->font.weight, rt::kWeightNormal);
  EXPECT_EQ(r->width, 210);
  EXPECT_EQ(r->height, 130);
  EXPECT_TRUE(r->system_placed);

  ASSERT_EQ(r->controls.size(), Controls().size());
  for (const Expected& e : Controls()) {
    SCOPED_TRACE("control " + std::to_string(e.number));
    const rt::ControlResource* c = nullptr;
    for (const rt::ControlResource& each : r->controls) {
      if (each.number == e.number) {
        EXPECT_EQ(c, nullptr) << "numbered twice";
        c = &each;
      }
    }
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, e.kind);
    EXPECT_EQ(c->x, e.x);
    EXPECT_EQ(c->y, e.y);
    EXPECT_EQ(c->width, e.width);
    EXPECT_EQ(c->height, e.height);
    EXPECT_EQ(c->text, e.text);
    if (e.icon != 0) {
      EXPECT_EQ(rt::ParseStandardIconRef(c->icon), std::optional<uint16_t>(e.icon));
    } else {
      EXPECT_EQ(c->icon, "");
    }
    EXPECT_EQ(c->picture, e.picture);
    EXPECT_EQ(c->binding, e.binding);
    EXPECT_EQ(c->has_range, e.range.has_value());
    if (e.range) {
      EXPECT_EQ(c->range_low, e.range->first);
      EXPECT_EQ(c->range_high, e.range->second);
    }
    // The list, the two entries and the spin box: bold, on a green-grey; the rest as the
    // window is.
    EXPECT_EQ(c->font.weight, e.input ? rt::kWeightBold : rt::kWeightNormal);
    EXPECT_EQ(c->background, e.input ? rt::Rgb(153, 169, 152) : rt::kColorDefault);
    EXPECT_EQ(c->list_format.empty(), e.number != kOddsList);
    EXPECT_EQ(c->image_data.empty(), e.number != kPicture);
  }
}

TEST(CalculatorWindowResourceTest, TheOddsListAndThePicture) {
  const rt::ControlResource* list = nullptr;
  const rt::ControlResource* picture = nullptr;
  for (const rt::ControlResource& c : CalculatorWindowResource().controls) {
    if (c.number == kOddsList) list = &c;
    if (c.number == kPicture) picture = &c;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_NE(picture, nullptr);
  // Row number and odds, right-aligned, the odds' column resizable.
  EXPECT_EQ(list->list_format, "[20R(5)|_@n3@30R(5)_M@n5.2@]");
  EXPECT_EQ(list->message, "Browsing Records");
  // The browse moves the highlight itself and shows the scroll bar when a page is full.
  EXPECT_TRUE(list->page_mode);
  EXPECT_TRUE(list->vscroll);
  // The embedded picture is a GIF.
  EXPECT_EQ(picture->image_data, CalculatorPictureGif());
  ASSERT_GE(picture->image_data.size(), 6u);
  EXPECT_EQ(picture->image_data.substr(0, 3), "GIF");
}

TEST(AboutTextTest, NamesTheStoreAndNeverThePassword) {
  struct Case {
    const char* uri;
    const char* tail;
  } cases[] = {
      {"", "||  Данные: файл kf."},
      {"postgresql://desk1:secret@server:5433/bets",
       "||  Данные: сервер PostgreSQL, база bets,|  server:5433, пользователь desk1."},
      {"postgresql:///tovik?host=/tmp/s&port=5432&user=tovik&password=secret",
       "||  Данные: сервер PostgreSQL, база tovik,|  /tmp/s:5432, пользователь tovik."},
      {"postgresql://", "||  Данные: сервер PostgreSQL,|  localhost."},
  };
  for (const Case& c : cases) {
    rt::StoreChoice::Set(c.uri);
    const std::string text = AboutText();
    EXPECT_EQ(text.rfind(std::string(kAboutText), 0), 0u) << c.uri;
    EXPECT_EQ(text.substr(kAboutText.size()), c.tail) << c.uri;
    EXPECT_EQ(text.find("secret"), std::string::npos) << c.uri;
  }
  rt::StoreChoice::Set("");
}

}  // namespace
}  // namespace app
