#pragma once
// Class-wide definitions and run state shared by every screen: fixed definitions, the account and version
// state of the run, the all-game totals, the per-run guard offsets, the registry of every settings key, and a
// few numeric and geometric conversions. Everything is static; there are no instances.
//
// Initialisation: plain fields are initialised with the program. The guard offsets are drawn on the first use
// of any guarded value or offset (RunGuardOffsets()), so no value is ever stored with an offset that changes.
// The configured addresses start at the built-in defaults of ClientConfig and are replaced by ApplyConfig().

#include "client/core/BigInt.h"
#include "client/core/ClientConfig.h"
#include "client/core/GuardedField.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

/// Where the build is published; sent to the server as "storetype".
enum class ESTORE : std::int32_t
{
    googleplay = 0,
    appstore = 1,
    onestore = 2,
    naver = 3,
    amazon = 4,
    winappstore = 5,
    winphonestore = 6,
    culture = 7,
    portalstore = 8,         ///< a game portal's own store
    portalstore_appstore = 9 ///< that portal's App Store edition
};

/// Kind of social login.
enum class ELOGIN : std::int32_t
{
    none = 0,
    facebook = 1,
    twitter = 2,
    instagram = 3
};

/// Value kind of a settings key.
enum class SettingKind
{
    Integer, ///< 32-bit signed integer
    Text     ///< text
};

/// One key of the settings store: its exact text (spaces and colons included), kind and default.
struct SettingKey
{
    std::string_view key;
    SettingKind kind;
    std::int32_t intDefault = 0;
    std::string_view textDefault = "";
};

class CDefine
{
public:
    // --------------------------------------------------------------------------------------------------------
    // Settings store registry: every key the game uses, declared here and nowhere else.
    // --------------------------------------------------------------------------------------------------------
    static constexpr SettingKey KEY_USER_SEQ{"r_lUserSeq", SettingKind::Text, 0, ""};
    static constexpr SettingKey KEY_NAME{"r_strName", SettingKind::Text, 0, ""};
    /// The account secret of the last login; signs every command that acts for the account.
    static constexpr SettingKey KEY_ACCOUNT_SECRET{"r_strSecret", SettingKind::Text, 0, ""};
    /// A ranking submission of each mode that has not reached the server yet ("" when none).
    static constexpr SettingKey KEY_PENDING_RANK_CHALLENGE{"r_strPendingRank0", SettingKind::Text, 0, ""};
    static constexpr SettingKey KEY_PENDING_RANK_TIMEATTACK{"r_strPendingRank1", SettingKind::Text, 0, ""};
    static constexpr SettingKey KEY_VIBRATION{"Vibration", SettingKind::Integer, 1};
    static constexpr SettingKey KEY_SOUND_STATUS{"SoundStatus", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_MUSIC_STATUS{"MusicStatus", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_BEST{"Best : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TIMEATTACK_BEST{"TimeAttack Best : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_NORMAL_TIMER{"normaltimer", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TIMEATTACK_NORMAL_TIMER{"TimeAttack normaltimer", SettingKind::Integer,
                                                            0};
    static constexpr SettingKey KEY_SCALED_TIMER{"scaledtimer", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TIMEATTACK_SCALED_TIMER{"TimeAttack scaledtimer", SettingKind::Integer,
                                                            0};
    static constexpr SettingKey KEY_SERVER_TIMER{"servertimer", SettingKind::Text, 0, ""};
    static constexpr SettingKey KEY_TIMEATTACK_SERVER_TIMER{"TimeAttack servertimer", SettingKind::Text, 0,
                                                            ""};
    static constexpr SettingKey KEY_WEEK{"weekkey", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TOTAL_BOUNCED{"Total Bounced Lasers : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TOTAL_KILLED{"Total Killed Enemies : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TOTAL_BRICKS{"Total Breaked Bricks : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TAM_TOTAL_BOUNCED{"TAM Total Bounced Lasers : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TAM_TOTAL_KILLED{"TAM Total Killed Enemies : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_TAM_TOTAL_BRICKS{"TAM Total Breaked Bricks : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_BOMB{"Bomb : ", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_SCROLLVIEW{"scrollview", SettingKind::Integer, 0};
    static constexpr SettingKey KEY_REVIEW{"review : ", SettingKind::Integer, 0};

    /// The best result of stage n of the stage mode, "cleared,best score", is kept under the text key
    /// "Stage n : " (default ""): one key for every stage of the stage table, whatever their number.
    static constexpr std::string_view STAGE_RECORD_PREFIX = "Stage ";
    static constexpr std::string_view STAGE_RECORD_SUFFIX = " : ";
    /// The registry entry of stage n's record ("Stage 12 : "), the same entry at every call; nullptr for a
    /// stage number below 1.
    static const SettingKey* StageRecordKey(std::int32_t stage);

    /// Every fixed key, in table order (the stage records come on top, one per stage).
    static constexpr std::array<SettingKey, 26> SETTINGS_REGISTRY = {
        KEY_USER_SEQ,
        KEY_NAME,
        KEY_ACCOUNT_SECRET,
        KEY_PENDING_RANK_CHALLENGE,
        KEY_PENDING_RANK_TIMEATTACK,
        KEY_VIBRATION,
        KEY_SOUND_STATUS,
        KEY_MUSIC_STATUS,
        KEY_BEST,
        KEY_TIMEATTACK_BEST,
        KEY_NORMAL_TIMER,
        KEY_TIMEATTACK_NORMAL_TIMER,
        KEY_SCALED_TIMER,
        KEY_TIMEATTACK_SCALED_TIMER,
        KEY_SERVER_TIMER,
        KEY_TIMEATTACK_SERVER_TIMER,
        KEY_WEEK,
        KEY_TOTAL_BOUNCED,
        KEY_TOTAL_KILLED,
        KEY_TOTAL_BRICKS,
        KEY_TAM_TOTAL_BOUNCED,
        KEY_TAM_TOTAL_KILLED,
        KEY_TAM_TOTAL_BRICKS,
        KEY_BOMB,
        KEY_SCROLLVIEW,
        KEY_REVIEW,
    };
    /// The registry entry of a key text (a fixed key or a stage's record), or nullptr when the game does not
    /// use that key.
    static const SettingKey* FindSettingKey(std::string_view key);

    /// Integer setting (the registry default when never written). A key of the wrong kind reads its default.
    static std::int32_t GetSettingInt(const SettingKey& key);
    static void SetSettingInt(const SettingKey& key, std::int32_t value);
    /// Text setting (the registry default when never written).
    static std::string GetSettingText(const SettingKey& key);
    static void SetSettingText(const SettingKey& key, const std::string& value);

    // --------------------------------------------------------------------------------------------------------
    // Fixed definitions
    // --------------------------------------------------------------------------------------------------------
    static inline const pv::Vector2 v2Resolution{450.0f, 800.0f};
    static inline const pv::Vector2 v2ResolutionHalf{225.0f, 400.0f};
    static constexpr float GT = 9.8f;
    static inline const pv::Vector3 v3NotVisiblePos{0.0f, -100.0f, 0.0f};
    static inline const std::string APP_PACKAGE_NAME = "com.mallowcreek.prismvolley";
    static constexpr std::int32_t MAX_LOCAL_NOTIFICATION = 60;
    static constexpr ESTORE STORETYPE = ESTORE::googleplay;

    /// Fixed paths of the account server's command and time endpoints.
    static constexpr std::string_view ACCOUNT_PATH = "/prism_volley/index.php";
    static constexpr std::string_view TIME_PATH = "/prism_volley/servertime.php";
    /// Configured addresses (ApplyConfig); start at the local account server.
    static inline std::string ACCOUNT_URL = "http://127.0.0.1:8080/prism_volley/index.php";
    static inline std::string TIME_URL1 = "http://127.0.0.1:8080/prism_volley/servertime.php";
    static inline std::string TIME_URL11 = "http://127.0.0.1:8080/prism_volley/servertime.php";
    static inline std::string TIME_URL12 = "http://127.0.0.1:8080/prism_volley/servertime.php";
    static inline std::string TIME_URL13 = "http://127.0.0.1:8080/prism_volley/servertime.php";
    /// The music-credit web page.
    static inline std::string MUSIC_CREDIT_URL = "http://127.0.0.1:8080/credits";

    static inline const std::string VIBRATION_KEY{KEY_VIBRATION.key};
    static inline const std::string sKeyLaserBouncedString{KEY_TOTAL_BOUNCED.key};
    static inline const std::string sKeyKilledEnemiesString{KEY_TOTAL_KILLED.key};
    static inline const std::string sKeyBreakedBricksString{KEY_TOTAL_BRICKS.key};
    static inline const std::string sTAMKeyLaserBouncedString{KEY_TAM_TOTAL_BOUNCED.key};
    static inline const std::string sTAMKeyKilledEnemiesString{KEY_TAM_TOTAL_KILLED.key};
    static inline const std::string sTAMKeyBreakedBricksString{KEY_TAM_TOTAL_BRICKS.key};
    static inline const std::string strUserKey{KEY_USER_SEQ.key};
    static inline const std::string strNameKey{KEY_NAME.key};

    /// Applies a configuration: ACCOUNT_URL and TIME_URL1 from its account server plus the fixed paths,
    /// TIME_URL11-13, the credit page; the rest stays readable through Config().
    static void ApplyConfig(const ClientConfig& config);
    /// Start-up configuration of a run: the file of --config (else "client.conf" in the running engine's
    /// assets folder or, before an engine exists, in `assetsDir` or the default one; else the built-in
    /// defaults), then PV_<KEY> environment variables, then the --key=value flags; problems go to the debug
    /// log as warnings. Applies the result.
    static void ConfigureFromRun(const ClientConfig::RunFlags& flags,
                                 const std::filesystem::path& assetsDir = {});
    /// The configuration applied last (the built-in defaults before any).
    static const ClientConfig& Config();

    // --------------------------------------------------------------------------------------------------------
    // Shared run state
    // --------------------------------------------------------------------------------------------------------
    static inline BigInt TOTALBOUNCE = 0;
    static inline BigInt TOTALKILL = 0;
    static inline BigInt TOTALBRICKS = 0;
    static inline std::string SERVER_VERSION_NAME = "1.0.0";
    static inline std::string CURRENT_VERSION_NAME = "1.0.0";
    static inline std::int32_t CURRENT_VERSION_CODE = 1;
    static inline std::string PACKAGE_NAME = "";
    /// Logger count from the device facts, kept guarded (stored word = value + ANTI_CHEAT_L).
    static inline GuardedField<std::int64_t> lLogger;
    static inline std::string m_strCountry = "KR";
    static inline std::string m_strDeviceID = "";
    static inline std::int64_t lUserSeq = 0;
    static inline std::string strName = "";
    static inline bool bUserBlock = false;
    static inline bool bNewAccount = false;
    static inline bool bAdmin = false;
    static inline std::int32_t m_iLoggerResultCode = 0;
    static inline std::int32_t iEnterMainMenuCount = 0;

    // --------------------------------------------------------------------------------------------------------
    // Guard offsets, drawn once per run in this order: BT, I, F, S, US, D, L, BI (see GuardedField.h).
    // --------------------------------------------------------------------------------------------------------
    static inline std::mt19937& randSeed = RunGuardRandom();
    static inline const std::uint8_t& ANTI_CHEAT_BT = RunGuardOffsets().bt;
    static inline const std::int32_t& ANTI_CHEAT_I = RunGuardOffsets().i;
    static inline const float& ANTI_CHEAT_F = RunGuardOffsets().f;
    static inline const std::int16_t& ANTI_CHEAT_S = RunGuardOffsets().s;
    static inline const std::uint16_t& ANTI_CHEAT_US = RunGuardOffsets().us;
    static inline const double& ANTI_CHEAT_D = RunGuardOffsets().d;
    static inline const std::int64_t& ANTI_CHEAT_L = RunGuardOffsets().l;
    static inline const BigInt& ANTI_CHEAT_BI = RunGuardOffsets().bi;

    // --------------------------------------------------------------------------------------------------------
    // Scratch fields (only v3Temp is used: the position conversions build their result in it)
    // --------------------------------------------------------------------------------------------------------
    static inline std::string strTemp, strTemp2, strTemp3;
    static inline std::int8_t sbtTemp = 0;
    static inline std::uint8_t btTemp = 0;
    static inline std::int16_t sTemp = 0;
    static inline std::uint16_t usTemp = 0;
    static inline std::int32_t iTemp = 0;
    static inline std::uint32_t uTemp = 0;
    static inline std::int64_t lTemp = 0;
    static inline std::uint64_t ulTemp = 0;
    static inline char16_t cTemp = 0;
    static inline float fTemp = 0.0f, fTemp2 = 0.0f, fTemp3 = 0.0f;
    static inline double dTemp = 0.0;
    static inline bool bTemp = false;
    static inline long double dcTemp = 0.0L;
    static inline pv::Vector2 v2Temp, v2Temp2;
    static inline pv::Vector3 v3Temp, v3Temp2, v3Temp3, v3Temp4;
    static inline BigInt biTemp = 0;
    static inline std::vector<std::int32_t> lstTemp, lstTemp2;
    static inline bool bTest = true;

    // --------------------------------------------------------------------------------------------------------
    // Accessors
    // --------------------------------------------------------------------------------------------------------
    static const std::string& GetCurrentVersionName() { return CURRENT_VERSION_NAME; }
    static void SetCurrentVersionName(const std::string& strVersion) { CURRENT_VERSION_NAME = strVersion; }
    static const std::string& GetServerVersionName() { return SERVER_VERSION_NAME; }
    static void SetServerVersionName(const std::string& strVersion) { SERVER_VERSION_NAME = strVersion; }
    static std::int32_t GetCurrentVersionCode() { return CURRENT_VERSION_CODE; }
    static void SetCurrentVersionCode(std::int32_t iValue) { CURRENT_VERSION_CODE = iValue; }
    static const std::string& GetPackageName() { return PACKAGE_NAME; }
    static void SetPackageName(const std::string& strName) { PACKAGE_NAME = strName; }

    // --------------------------------------------------------------------------------------------------------
    // Logging entry points: they do nothing in this build.
    // --------------------------------------------------------------------------------------------------------
    template <typename... Args>
    static void DebugLog(const Args&...)
    {
    }
    template <typename... Args>
    static void DebugLogError(const Args&...)
    {
    }
    template <typename... Args>
    static void DebugLogWarning(const Args&...)
    {
    }
    template <typename... Args>
    static void DebugLogException(const Args&...)
    {
    }

    // --------------------------------------------------------------------------------------------------------
    // Conversions and utilities
    // --------------------------------------------------------------------------------------------------------
    /// 0 when numerator <= 0; 1 when denominator <= numerator; else numerator / denominator.
    static float CalPercent(float fDenominator, float fNumerator);
    static float CalPercent(double dDenominator, double dNumerator);
    static float CalPercent(std::int32_t iDenominator, std::int32_t iNumerator);
    static float CalPercent(std::int64_t lDenominator, std::int64_t lNumerator);
    /// In steps of 0.001: the integer quotient of numerator x 1000 by denominator, times 0.001.
    static float CalPercent(const BigInt& biDenominator, const BigInt& biNumerator);

    /// UI position (design units, origin at the screen centre) to screen pixels (origin lower left), for a
    /// screen of the given size in pixels. The result is also left in v3Temp.
    static pv::Vector3 ConvertPosUItoScreen(const pv::Vector3& pos, float screenWidth, float screenHeight);
    /// Screen pixels to UI position, for a screen of the given size. The result is also left in v3Temp.
    static pv::Vector3 ConvertPosScreenToUI(const pv::Vector3& pos, float screenWidth, float screenHeight);
    /// The same with the engine's current screen size.
    static pv::Vector3 ConvertPosUItoScreen(const pv::Vector3& pos);
    static pv::Vector3 ConvertPosScreenToUI(const pv::Vector3& pos);

    /// The decimal integer left once every ASCII letter is removed; 0 for an empty text. Throws
    /// std::invalid_argument when the rest is not a decimal integer, std::out_of_range when it does not fit.
    static std::int32_t ParseIntRemoveW(std::string_view text);
    /// Angle of (position - centre) by atan2, in degrees, plus 180: 0 to 360.
    static float CalDegree(float fCenterX, float fCenterY, float fPositionX, float PositionY);
    /// fDegree + 180 for 0 <= fDegree < 180, else fDegree - 180.
    static float InverseDegree(float fDegree);
    /// The crossing of segment pt1-pt2 with bt1-bt2 as (x, 0, y); zero when parallel, collinear or outside.
    static pv::Vector3 GetInterSectPoint(const pv::Vector2& pt1, const pv::Vector2& pt2,
                                         const pv::Vector2& bt1, const pv::Vector2& bt2);
    /// Equal once y is set to 0 in both (squared distance below 1e-10).
    static bool IsSame2D(const pv::Vector3& a, const pv::Vector3& b);
    /// Distance between (x, 0, z) of the two.
    static float GetDistance2D(const pv::Vector3& a, const pv::Vector3& b);
    /// Distance between (x, y, 0) of the two.
    static float GetDistance2D_XY(const pv::Vector3& a, const pv::Vector3& b);
    /// Euler angles in degrees of the rotation looking from (x, 0, z) of position to that of target: (0, yaw,
    /// 0) with yaw in [0, 360); zero when the two are the same.
    static pv::Vector3 GetRotation2D(const pv::Vector3& position, const pv::Vector3& target);
    /// (x cos a - z sin a, 0, x sin a + z cos a), a = fAngle in radians.
    static pv::Vector3 RotateVector(float fAngle, const pv::Vector3& vec);
    /// True, and the value set to 0, when it is not a number.
    static bool IsNanFloat(float& value);
    /// True when any component is plus or minus infinity.
    static bool IsInfinity(const pv::Vector3& vec);
    /// Frames at 30 per second as seconds.
    static float FrameToTime(float fFrame) { return fFrame / 30.0f; }
    /// value cut toward zero to pointDigits decimals (the scaled value truncated to 32 bits, saturating).
    static float FloorPoint(float value, float pointDigits);
    static double FloorPoint(double value, double pointDigits);
    /// Nearest value with pointDigits decimals, halves away from zero.
    static double ToHalfAdjust(double dValue, std::int32_t pointDigits);
    /// Away from zero to pointDigits decimals.
    static double ToRoundUp(double dValue, std::int32_t pointDigits);
    /// Toward zero to pointDigits decimals.
    static double ToRoundDown(double dValue, std::int32_t pointDigits);
    /// Writes the UTF-8 bytes of text (no byte-order mark) to the stream and returns them.
    static std::vector<std::uint8_t> writeStringBytes(const std::string& text, std::ostream& stream);
    /// Appends text and CR LF to "text.txt" in the data folder (created when missing; flushed and closed
    /// after each call). False when the file cannot be written (also logged to the debug log).
    static bool Log(const std::string& text);
    /// The file Log writes to.
    static std::filesystem::path LogFilePath();
};
