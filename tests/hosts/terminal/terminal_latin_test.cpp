// Russian in Latin letters, as GNU screen is given the titles.
#include <gtest/gtest.h>

#include <string>

#include "console/cp1251.h"
#include "hosts/terminal/latin.h"

namespace kvarbunya {
namespace {

std::string Cp1251Of(std::string_view utf8) {
  std::string out;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    if (decoder.Feed(static_cast<unsigned char>(c), cp) == Utf8Decoder::Status::kChar) {
      out += static_cast<char>(UnicodeToCp1251(cp).value());
    }
  }
  return out;
}

TEST(LatinText, RussianInLatinLetters) {
  struct Case {
    const char* utf8;
    const char* latin;
  };
  const Case cases[] = {
      {"Кварбуня. Версия 1.5", "Kvarbunya. Versiya 1.5"},  // the titles
      {"Игра окончена", "Igra okonchena"},
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeyozhziyklmnoprstufkhtschshshchyeyuya"},
      {"Жук, Щука, Юла, Ёж, Хата, Цапля, Чай, Шар", "Zhuk, Shchuka, Yula, Yozh, Khata, Tsaplya, Chay, Shar"},
      {"ЖУК ЩУКА ВАСЯ Я", "ZHUK SHCHUKA VASYA Ya"},  // capitals within a word in capitals
      {"ЖЖ", "ZHZH"},
      {"подъезд, соль", "podezd, sol"},
      {"«Кварбуня» — игра…", "\"Kvarbunya\" - igra..."},
      {"№ 5", "No. 5"},
      {"Game Over 1.5", "Game Over 1.5"},  // ASCII stays as it is
      {"a\tb\x1b]2;x\x07", "ab]2;x"},      // no control character goes out
      {"€", "?"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LatinText(Cp1251Of(c.utf8)), c.latin) << c.utf8;
  }
}

}  // namespace
}  // namespace kvarbunya
