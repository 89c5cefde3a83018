#pragma once
// The players the screen tests put on the ranking boards: names in many scripts, and the longest names
// the server takes (sixteen UTF-16 units) in the widest letters of each script.

namespace test_boards
{

struct Player
{
    const char* nick;
    const char* country;
    int challenge;  // this week's Challenge best (0: none)
    int timeAttack; // this week's Time Attack best
    int lastWeek;   // last week's Challenge best
};

inline constexpr Player kPlayers[] = {
    {"민수", "KR", 12800, 2950, 9000}, {"さくら", "JP", 11250, 0, 12000}, {"小龙", "CN", 9900, 0, 0},
    {"สมชาย", "TH", 8700, 0, 4000},    {"أحمد", "SA", 7600, 0, 0},        {"Алексей", "RU", 6400, 0, 7000},
    {"Zoë", "FR", 5100, 3300, 0},      {"Ngọc Anh", "VN", 0, 3100, 0},    {"Sofía", "ES", 0, 2800, 0},
    {"Hans", "DE", 0, 2400, 0},
};

/// Sixteen of the widest letters of a script each.
inline constexpr const char* kWidestNames[] = {
    "WWWWWWWWWWWWWWWW",                                // Latin
    "\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37" // full-width Latin
    "\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37\uFF37",
    "ЩЖЮЩЖЮЩЖЮЩЖЮЩЖЮЩ",                 // Cyrillic
    "ΩΨΦΩΨΦΩΨΦΩΨΦΩΨΦΩ",                 // Greek
    "ẪẪẪẪẪẪẪẪẪẪẪẪẪẪẪẪ",                 // Vietnamese, two marks on a letter
    "شششششششششششششششش",                 // Arabic
    "שששששששששששששששש",                 // Hebrew
    "ฒฒฒฒฒฒฒฒฒฒฒฒฒฒฒฒ",                 // Thai
    "ฬ้ฬ้ฬ้ฬ้ฬ้ฬ้ฬ้ฬ้",                         // Thai letters with tone marks
    "뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁뷁", // Hangul
    "龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘", // Han
    "ヴヴヴヴヴヴヴヴヴヴヴヴヴヴヴヴ", // Katakana
};

} // namespace test_boards
