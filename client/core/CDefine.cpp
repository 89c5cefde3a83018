/*
 * Backs the static state and helpers of CDefine: it draws the run's guard offsets, finds and reads
 * settings keys, builds the run configuration, and does small numeric, geometric and logging jobs.
 * The offsets, stage entries and applied configuration live in function-local statics, built on
 * first use, so initialisers of other statics can already rely on them. Settings calls go through
 * the current engine and fall back to the key's default without one. Configuration flows from file
 * to environment to flags, and ApplyConfig then copies the addresses into public fields. The
 * position conversions also leave their result in v3Temp.
 */
#include "client/core/CDefine.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RegularFile.h"
#include "engine/render/RenderSystem.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <stdexcept>

// ------------------------------------------------------------------------------------------------------------
// Guard offsets
// ------------------------------------------------------------------------------------------------------------

std::mt19937& RunGuardRandom()
{
    // One generator for the whole run, seeded from the clock on the first call. The guard offsets
    // are drawn from it, and CDefine::randSeed refers to the same object, so any other draw
    // advances the same sequence.
    static std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}

const GuardOffsetSet& RunGuardOffsets()
{
    // Ranges of whole numbers, each at least 1 so a stored word never equals its value. Integer words wrap,
    // so any range works for them; the float and double ranges stay small so fractions keep most of their
    // bits.
    static const GuardOffsetSet offsets = []
    {
        std::mt19937& rng = RunGuardRandom();
        // Draws in 64 bits for every type and leaves the narrowing to the caller, so each upper
        // bound must fit its target: 250 in 8 bits, 30,000 in signed 16 bits, 60,000 in unsigned
        // 16 bits.
        const auto draw = [&rng](std::int64_t lo, std::int64_t hi)
        { return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng); };
        GuardOffsetSet o;
        o.bt = static_cast<std::uint8_t>(draw(1, 250));
        o.i = static_cast<std::int32_t>(draw(1, 1'000'000'000));
        o.f = static_cast<float>(draw(1, 1000));
        o.s = static_cast<std::int16_t>(draw(1, 30'000));
        o.us = static_cast<std::uint16_t>(draw(1, 60'000));
        o.d = static_cast<double>(draw(1, 1'000'000));
        o.l = draw(1, 1'000'000'000'000'000LL);
        o.bi = MakeBigInt(draw(1, 1'000'000'000));
        return o;
    }();
    return offsets;
}

// ------------------------------------------------------------------------------------------------------------
// Registry and configuration
// ------------------------------------------------------------------------------------------------------------

const SettingKey* CDefine::StageRecordKey(std::int32_t stage)
{
    if (stage < 1)
        return nullptr;
    // One entry per stage asked for, made once; map nodes never move, so each entry and its text stay put.
    struct Entry
    {
        std::string text;
        SettingKey key{};
    };
    static std::map<std::int32_t, Entry> entries;
    // Creates an empty entry only when the stage is new; `added` tells the first request, which
    // must fill it, from later ones, which must leave it alone.
    auto [found, added] = entries.try_emplace(stage);
    Entry& entry = found->second;
    if (added)
    {
        entry.text =
            std::string(STAGE_RECORD_PREFIX) + std::to_string(stage) + std::string(STAGE_RECORD_SUFFIX);
        // The key holds a view into entry.text, not a copy, so the text has to be complete before
        // this line and must not change afterwards. Stage 12 gives "Stage 12 : ".
        entry.key = {entry.text, SettingKind::Text, 0, ""};
    }
    return &entry.key;
}

namespace
{
/// The stage of a key text "Stage n : " with n written as the game writes it (no sign, no leading zero).
std::optional<std::int32_t> StageOfKey(std::string_view key)
{
    if (!key.starts_with(CDefine::STAGE_RECORD_PREFIX) || !key.ends_with(CDefine::STAGE_RECORD_SUFFIX))
        return std::nullopt;
    key.remove_prefix(CDefine::STAGE_RECORD_PREFIX.size());
    key.remove_suffix(CDefine::STAGE_RECORD_SUFFIX.size());
    std::int32_t stage = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), stage);
    // The number must use up all the text between prefix and suffix: "Stage 12x : " stops at the x
    // and is refused. "Stage 012 : " is refused for its zero, since it would otherwise lead to the
    // entry of "Stage 12 : ", which is a different key text.
    if (error != std::errc() || end != key.data() + key.size() || stage < 1 || key.front() == '0')
        return std::nullopt;
    return stage;
}
} // namespace

const SettingKey* CDefine::FindSettingKey(std::string_view key)
{
    // Compares texts, not addresses, because the registry holds copies of the KEY_ constants.
    // Fixed keys are tried first; only a text that matches none of them is read as a stage record.
    for (const SettingKey& entry : SETTINGS_REGISTRY)
        if (entry.key == key)
            return &entry;
    const std::optional<std::int32_t> stage = StageOfKey(key);
    return stage ? StageRecordKey(*stage) : nullptr;
}

namespace
{
// Guards the typed getters and setters against a key of the other kind. On a mismatch it logs the
// error, after which a getter returns the key's default and a setter drops the write.
bool KindMatches(const SettingKey& key, SettingKind kind, const char* what)
{
    if (key.kind == kind)
        return true;
    pv::Log::Error(std::string("CDefine::") + what + ": key \"" + std::string(key.key) +
                   "\" holds another kind");
    return false;
}
} // namespace

std::int32_t CDefine::GetSettingInt(const SettingKey& key)
{
    pv::Engine* engine = pv::Engine::Current();
    // The engine is tested first, so a read without an engine gives the default and logs nothing,
    // even for a key of the wrong kind.
    if (!engine || !KindMatches(key, SettingKind::Integer, "GetSettingInt"))
        return key.intDefault;
    return engine->GetSettings().GetInt(key.key, key.intDefault);
}

void CDefine::SetSettingInt(const SettingKey& key, std::int32_t value)
{
    pv::Engine* engine = pv::Engine::Current();
    // Without an engine there is no store to write to, and the value is dropped without a message.
    if (engine && KindMatches(key, SettingKind::Integer, "SetSettingInt"))
        engine->GetSettings().SetInt(key.key, value);
}

std::string CDefine::GetSettingText(const SettingKey& key)
{
    pv::Engine* engine = pv::Engine::Current();
    if (!engine || !KindMatches(key, SettingKind::Text, "GetSettingText"))
        return std::string(key.textDefault);
    return engine->GetSettings().GetString(key.key, key.textDefault);
}

void CDefine::SetSettingText(const SettingKey& key, const std::string& value)
{
    pv::Engine* engine = pv::Engine::Current();
    if (engine && KindMatches(key, SettingKind::Text, "SetSettingText"))
        engine->GetSettings().SetString(key.key, value);
}

namespace
{
ClientConfig& AppliedConfig()
{
    static ClientConfig config;
    return config;
}
} // namespace

void CDefine::ApplyConfig(const ClientConfig& config)
{
    // Keeps the whole configuration for Config(), including values that have no field of their own
    // here. The address fields below are plain copies, so they change only when a configuration is
    // applied again or code assigns them directly.
    AppliedConfig() = config;
    const std::string& server = config.AccountServer();
    // The command address and the first time address share one server and differ in their fixed
    // path; the other three time addresses are configured one by one.
    ACCOUNT_URL = server + std::string(ACCOUNT_PATH);
    TIME_URL1 = server + std::string(TIME_PATH);
    TIME_URL11 = config.Get("time_url11");
    TIME_URL12 = config.Get("time_url12");
    TIME_URL13 = config.Get("time_url13");
    MUSIC_CREDIT_URL = config.Get("music_credit_url");
}

void CDefine::ConfigureFromRun(const ClientConfig::RunFlags& flags, const std::filesystem::path& assetsDir)
{
    ClientConfig config;
    // A file named by the flags replaces client.conf altogether: if it cannot be read, client.conf
    // is not tried, and the built-in values remain as the base for the environment and flags.
    if (flags.file)
    {
        const pv::RegularFile::Result file = pv::RegularFile::Read(*flags.file, pv::TextResources::kMaxBytes);
        if (file.bytes)
            config.ParseText(*file.bytes);
        else
            pv::Log::Warning("configuration file " + flags.file->string() + " cannot be read (" +
                             file.problem + "); built-in values are used");
    }
    else
    {
        // The running engine's assets, else the folder the engine will use: --assets-dir, else its default.
        pv::Engine* engine = pv::Engine::Current();
        const pv::TextResources texts =
            engine ? engine->GetTexts()
                   : pv::TextResources(assetsDir.empty() ? pv::Paths::DefaultAssetsDir() : assetsDir);
        // client.conf is optional: when it does not resolve, loading is skipped and the built-in
        // values stand.
        if (texts.Resolve("client.conf"))
        {
            if (const std::optional<std::string> text = texts.Load("client.conf"))
                config.ParseText(*text);
        }
    }
    // Later sources override earlier ones, so this must stay after the file and before the flags.
    // A key set in all three ends with the flag's value.
    config.ApplyEnvironment();
    for (const auto& [key, value] : flags.values)
        config.Set(key, value);
    // Read after the last Set, so the list is complete when it is logged. Problems do not stop the
    // run; the configuration is applied all the same.
    for (const std::string& problem : config.Problems())
        pv::Log::Warning(problem);
    ApplyConfig(config);
}

const ClientConfig& CDefine::Config()
{
    return AppliedConfig();
}

// ------------------------------------------------------------------------------------------------------------
// Conversions and utilities
// ------------------------------------------------------------------------------------------------------------

namespace
{
template <typename T>
float PercentOf(T denominator, T numerator)
{
    // The order of the two tests keeps the division away from a zero or negative denominator: 0 of
    // 0 gives 0 here, 5 of 0 gives 1 below, and only 0 < numerator < denominator reaches the
    // quotient, as in 1 of 4 = 0.25.
    if (numerator <= 0)
        return 0.0f;
    if (denominator <= numerator)
        return 1.0f;
    return static_cast<float>(static_cast<double>(numerator) / static_cast<double>(denominator));
}
} // namespace

float CDefine::CalPercent(float fDenominator, float fNumerator)
{
    if (fNumerator <= 0.0f)
        return 0.0f;
    if (fDenominator <= fNumerator)
        return 1.0f;
    // Divides in float, without the detour through double that the other overloads take. A NaN
    // argument fails both comparisons above and comes out as NaN.
    return fNumerator / fDenominator;
}

float CDefine::CalPercent(double dDenominator, double dNumerator)
{
    return PercentOf(dDenominator, dNumerator);
}

float CDefine::CalPercent(std::int32_t iDenominator, std::int32_t iNumerator)
{
    return PercentOf(iDenominator, iNumerator);
}

float CDefine::CalPercent(std::int64_t lDenominator, std::int64_t lNumerator)
{
    return PercentOf(lDenominator, lNumerator);
}

float CDefine::CalPercent(const BigInt& biDenominator, const BigInt& biNumerator)
{
    if (biNumerator <= 0)
        return 0.0f;
    if (biNumerator >= biDenominator)
        return 1.0f;
    // The tests above leave 0 < numerator < denominator, so the quotient fits a long whatever the
    // size of the operands. 1 of 3 gives 333 and then 0.333; 1 of 2000 gives 0; 1999 of 2000 gives
    // 999, so a full 1 appears only when the numerator reaches the denominator.
    const BigInt thousandths = (biNumerator * 1000) / biDenominator; // truncating division, 0..999
    return static_cast<float>(thousandths.get_si()) * 0.001f;
}

pv::Vector3 CDefine::ConvertPosUItoScreen(const pv::Vector3& pos, float screenWidth, float screenHeight)
{
    // Moves the origin from the centre to the corner, then scales. On a 900 x 1600 screen, (0, 0)
    // becomes 2 x 225 = 450 and 2 x 400 = 800. The incoming z is dropped.
    v3Temp = pv::Vector3(screenWidth / v2Resolution.x * (pos.x + v2ResolutionHalf.x),
                         screenHeight / v2Resolution.y * (pos.y + v2ResolutionHalf.y), 0.0f);
    return v3Temp;
}

pv::Vector3 CDefine::ConvertPosScreenToUI(const pv::Vector3& pos, float screenWidth, float screenHeight)
{
    // The inverse steps in reverse order: (450, 800) on a 900 x 1600 screen gives 225 - 225 = 0
    // and 400 - 400 = 0. The screen sizes are divisors here and must not be zero.
    v3Temp = pv::Vector3(pos.x / screenWidth * v2Resolution.x - v2ResolutionHalf.x,
                         pos.y / screenHeight * v2Resolution.y - v2ResolutionHalf.y, 0.0f);
    return v3Temp;
}

namespace
{
pv::Vector2 EngineScreenSize()
{
    const pv::Engine* engine = pv::Engine::Current();
    const pv::RenderSystem* render = engine ? engine->GetSystem<pv::RenderSystem>() : nullptr;
    // Also keeps zero sizes away from the division in ConvertPosScreenToUI. With the design
    // resolution the scale is 1, so the conversions merely shift by half a screen.
    if (!render || render->GetScreenWidth() <= 0 || render->GetScreenHeight() <= 0)
        return CDefine::v2Resolution; // no screen yet: the design resolution
    return {static_cast<float>(render->GetScreenWidth()), static_cast<float>(render->GetScreenHeight())};
}
} // namespace

pv::Vector3 CDefine::ConvertPosUItoScreen(const pv::Vector3& pos)
{
    const pv::Vector2 size = EngineScreenSize();
    return ConvertPosUItoScreen(pos, size.x, size.y);
}

pv::Vector3 CDefine::ConvertPosScreenToUI(const pv::Vector3& pos)
{
    const pv::Vector2 size = EngineScreenSize();
    return ConvertPosScreenToUI(pos, size.x, size.y);
}

std::int32_t CDefine::ParseIntRemoveW(std::string_view text)
{
    if (text.empty())
        return 0;
    std::string digits;
    // Letters are removed wherever they stand, so "W12" and "1W2" both read as 12. A text of
    // letters alone leaves nothing and throws below; only a text that was empty from the start
    // gives 0.
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            digits.push_back(c);
    // A decimal integer: optional white space, optional sign, digits, optional white space.
    std::string_view s = digits;
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r')))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r')))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Checked before from_chars, which would itself accept a minus sign and stop quietly at a
    // stray character. "+-5", "- 5" and "1.5" are refused here.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos)
        throw std::invalid_argument("ParseIntRemoveW: not a decimal integer: \"" + std::string(text) + "\"");
    // Held in 64 bits because the magnitude of the smallest result, 2147483648, does not fit in
    // 32. Digits too many even for 64 bits leave the magnitude at 0, and only the error code
    // reveals them, so it is tested along with the range.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (ec != std::errc() || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("ParseIntRemoveW: value outside 32 bits: \"" + std::string(text) + "\"");
    return static_cast<std::int32_t>(value);
}

float CDefine::CalDegree(float fCenterX, float fCenterY, float fPositionX, float PositionY)
{
    // atan2 gives -180 to 180 degrees, and the added 180 makes that 0 to 360. A point straight
    // along +x from the centre therefore reads 180, one along +y reads 270, one along -x reads
    // 360, and the centre itself reads 180.
    const double radians =
        std::atan2(static_cast<double>(PositionY - fCenterY), static_cast<double>(fPositionX - fCenterX));
    return static_cast<float>(radians * 180.0 / std::numbers::pi) + 180.0f;
}

float CDefine::InverseDegree(float fDegree)
{
    // Turns a direction around within the 0 to 360 range of CalDegree: 90 gives 270, 180 gives 0,
    // 360 gives 180. Angles outside that range are not wrapped first, so -10 gives -190.
    return (fDegree >= 0.0f && fDegree < 180.0f) ? fDegree + 180.0f : fDegree - 180.0f;
}

pv::Vector3 CDefine::GetInterSectPoint(const pv::Vector2& pt1, const pv::Vector2& pt2, const pv::Vector2& bt1,
                                       const pv::Vector2& bt2)
{
    const double ax = pt2.x - pt1.x, ay = pt2.y - pt1.y;
    const double bx = bt2.x - bt1.x, by = bt2.y - bt1.y;
    // Cross product of the two directions; it is zero when they are parallel or when a segment has
    // no length, and it divides both parameters below.
    const double under = by * ax - bx * ay;
    if (under == 0.0)
        return {};
    const double dx = pt1.x - bt1.x, dy = pt1.y - bt1.y;
    // Each parameter runs from 0 at a segment's first point to 1 at its second, both ends
    // included. For (0,0)-(4,4) and (0,4)-(4,0), under is -32 and t and s are both -16 / -32 =
    // 0.5, so the result is (2, 0, 2).
    const double t = (bx * dy - by * dx) / under; // along pt1-pt2
    const double s = (ax * dy - ay * dx) / under; // along bt1-bt2
    if (t < 0.0 || t > 1.0 || s < 0.0 || s > 1.0)
        return {};
    return pv::Vector3(static_cast<float>(pt1.x + t * ax), 0.0f, static_cast<float>(pt1.y + t * ay));
}

bool CDefine::IsSame2D(const pv::Vector3& a, const pv::Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    // Compares squares to avoid a root: 1e-10 stands for a distance of 0.00001. GetRotation2D uses
    // the same limit to decide that there is no direction.
    return dx * dx + dz * dz < 1e-10f;
}

float CDefine::GetDistance2D(const pv::Vector3& a, const pv::Vector3& b)
{
    return pv::Vector3::Distance(pv::Vector3(a.x, 0.0f, a.z), pv::Vector3(b.x, 0.0f, b.z));
}

float CDefine::GetDistance2D_XY(const pv::Vector3& a, const pv::Vector3& b)
{
    return pv::Vector3::Distance(pv::Vector3(a.x, a.y, 0.0f), pv::Vector3(b.x, b.y, 0.0f));
}

pv::Vector3 CDefine::GetRotation2D(const pv::Vector3& position, const pv::Vector3& target)
{
    const float dx = target.x - position.x, dz = target.z - position.z;
    if (dx * dx + dz * dz < 1e-10f)
        return {};
    // x is passed as the first argument, so yaw 0 looks along +z and 90 along +x. A target along
    // -x gives -90, which becomes 270.
    double yaw = std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * 180.0 / std::numbers::pi;
    if (yaw < 0.0)
        yaw += 360.0;
    return pv::Vector3(0.0f, static_cast<float>(yaw), 0.0f);
}

pv::Vector3 CDefine::RotateVector(float fAngle, const pv::Vector3& vec)
{
    const double a = fAngle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Turns from +x towards +z: 90 degrees takes (1, 0, 0) to (0, 0, 1). That is the opposite
    // sense to the yaw of GetRotation2D, so such a yaw must be negated to turn +z onto its
    // direction.
    return pv::Vector3(static_cast<float>(vec.x * c - vec.z * s), 0.0f,
                       static_cast<float>(vec.x * s + vec.z * c));
}

bool CDefine::IsNanFloat(float& value)
{
    // Infinities pass through unchanged; IsInfinity tests for those.
    if (!std::isnan(value))
        return false;
    value = 0.0f;
    return true;
}

bool CDefine::IsInfinity(const pv::Vector3& vec)
{
    return std::isinf(vec.x) || std::isinf(vec.y) || std::isinf(vec.z);
}

namespace
{
// Truncation toward zero into 32 bits; values outside saturate instead of being undefined.
double TruncateTo32(double scaled)
{
    // NaN would fail both range tests below and reach the cast, whose result would then be
    // undefined.
    if (std::isnan(scaled))
        return 0.0;
    if (scaled >= 2147483647.0)
        return 2147483647.0;
    if (scaled <= -2147483648.0)
        return -2147483648.0;
    return static_cast<double>(static_cast<std::int32_t>(scaled));
}
} // namespace

float CDefine::FloorPoint(float value, float pointDigits)
{
    const float scale = std::pow(10.0f, pointDigits);
    // Cuts toward zero in spite of the name: with 2 digits, 1.239 gives 123 / 100 = 1.23 and
    // -1.239 gives -1.23.
    return static_cast<float>(TruncateTo32(static_cast<double>(value * scale))) / scale;
}

double CDefine::FloorPoint(double value, double pointDigits)
{
    const double scale = std::pow(10.0, pointDigits);
    // The 32-bit limit applies to the scaled value, so more digits leave less range: 30,000,000
    // with 2 digits scales to 3,000,000,000, saturates and returns 21474836.47.
    return TruncateTo32(value * scale) / scale;
}

double CDefine::ToHalfAdjust(double dValue, std::int32_t pointDigits)
{
    const double scale = std::pow(10.0, pointDigits);
    // Negative values need their own branch to round halves away from zero: with 0 digits, -2.5
    // gives ceil(-3.0) = -3, where floor(-2.5 + 0.5) would give -2.
    return dValue > 0 ? std::floor(dValue * scale + 0.5) / scale : std::ceil(dValue * scale - 0.5) / scale;
}

double CDefine::ToRoundUp(double dValue, std::int32_t pointDigits)
{
    const double scale = std::pow(10.0, pointDigits);
    // With 1 digit, 1.21 scales to 12.1 and gives 1.3, and -1.21 gives -1.3.
    return dValue > 0 ? std::ceil(dValue * scale) / scale : std::floor(dValue * scale) / scale;
}

double CDefine::ToRoundDown(double dValue, std::int32_t pointDigits)
{
    const double scale = std::pow(10.0, pointDigits);
    // Cuts toward zero like FloorPoint but without its 32-bit limit, so large values do not
    // saturate.
    return dValue > 0 ? std::floor(dValue * scale) / scale : std::ceil(dValue * scale) / scale;
}

std::vector<std::uint8_t> CDefine::writeStringBytes(const std::string& text, std::ostream& stream)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // A failed write shows only in the stream's state; the bytes are returned either way, so
    // callers must check the stream as Log does.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return bytes;
}

std::filesystem::path CDefine::LogFilePath()
{
    const pv::Engine* engine = pv::Engine::Current();
    // Looked up at every call, so the file can move from the default folder to the engine's once
    // an engine is running.
    const std::filesystem::path folder = engine ? engine->GetDataDir() : pv::Paths::DefaultDataDir();
    return folder / "text.txt";
}

bool CDefine::Log(const std::string& text)
{
    const std::filesystem::path file = LogFilePath();
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, opening the file fails and is
    // reported below.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Binary mode keeps the CR LF as written; text mode on Windows would turn it into CR CR LF.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (out)
    {
        writeStringBytes(text + "\r\n", out);
        // Pushes the buffered text out before the state is tested, so a write that fails late, as
        // on a full disk, is caught by the same check as a failed open.
        out.flush();
    }
    if (!out)
    {
        pv::Log::Error("CDefine::Log: cannot write " + file.string());
        return false;
    }
    return true;
}
