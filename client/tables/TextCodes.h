#pragma once
// Numeric text codes of the language table (assets/language_table.xml). Codes below 10001000 are the
// ones the game's code asks for by number; the others label one screen each, in blocks of 1000:
// 10001xxx lobby, 10002xxx play scene, 10003xxx loading, 10004xxx ranking, 10005xxx nickname,
// 10006xxx stage scenes, 10007xxx achievements, 10008xxx game service and ads, 10009xxx shared words.

#include <array>
#include <cstdint>

namespace TextCode
{
// Codes the game's code asks for by number
/// Game title: lobby title, ranking popup title line, share subject and title.
inline constexpr std::int32_t kGameTitle = 10000001;
/// Ranking popup subtitle; share message before the store link.
inline constexpr std::int32_t kGameSubtitle = 10000002;
/// Mode name "Challenge Mode": title of the lobby's bomb offer; mode label of the play scene.
inline constexpr std::int32_t kModeTitleChallenge = 10000003;
/// Close button of the ranking and nickname popups and of every other popup.
inline constexpr std::int32_t kClose = 10000005;
/// Settings popup: vibration switch caption while vibration is on.
inline constexpr std::int32_t kVibrationOn = 10000006;
/// Settings popup: vibration switch caption while vibration is off.
inline constexpr std::int32_t kVibrationOff = 10000007;
/// Continue popup: bomb offer after a block reached the line.
inline constexpr std::int32_t kContinueOfferBlock = 10000016;
/// Title of the platform's share chooser.
inline constexpr std::int32_t kShareChooserTitle = 10000017;
/// Ranking popup title in Challenge mode.
inline constexpr std::int32_t kRankingTitleChallenge = 10000027;
/// Ranking popup tab: all time.
inline constexpr std::int32_t kRankingTabAllTime = 10000028;
/// Ranking popup tab: this week.
inline constexpr std::int32_t kRankingTabThisWeek = 10000029;
/// Ranking popup tab: last week.
inline constexpr std::int32_t kRankingTabLastWeek = 10000030;
/// Nickname popup: warning for an invalid name.
inline constexpr std::int32_t kNicknameInvalid = 10000031;
/// Nickname popup title.
inline constexpr std::int32_t kNicknameTitle = 10000032;
/// Nickname popup: send button.
inline constexpr std::int32_t kNicknameSend = 10000033;
/// Nickname popup: placeholder of the empty input field.
inline constexpr std::int32_t kNicknamePlaceholder = 10000034;
/// Mode name "Time Attack Mode": title of the lobby's bomb offer; mode label of the play scene.
inline constexpr std::int32_t kModeTitleTimeAttack = 10000043;
/// Ranking popup title in Time Attack mode.
inline constexpr std::int32_t kRankingTitleTimeAttack = 10000044;
/// Continue popup headline after a block reached the line.
inline constexpr std::int32_t kContinueHeadlineBlock = 10000046;
/// Continue popup headline when the Time Attack time ran out.
inline constexpr std::int32_t kContinueHeadlineTimeUp = 10000047;
/// Continue popup: bomb offer when the Time Attack time ran out.
inline constexpr std::int32_t kContinueOfferTimeUp = 10000048;

// Lobby: main screen
/// Lobby menu: Challenge mode button; weekly panel header of Challenge.
inline constexpr std::int32_t kLobbyChallenge = 10001001;
/// Lobby menu: Time Attack mode button; weekly panel header of Time Attack.
inline constexpr std::int32_t kLobbyTimeAttack = 10001002;
/// Lobby menu: stage mode button.
inline constexpr std::int32_t kLobbyStages = 10001003;
/// Lobby menu: ranking buttons.
inline constexpr std::int32_t kLobbyRanking = 10001004;
/// Lobby menu: achievements button.
inline constexpr std::int32_t kLobbyAchievements = 10001005;
/// Lobby menu: settings button.
inline constexpr std::int32_t kLobbySettings = 10001006;
/// Lobby menu: share button.
inline constexpr std::int32_t kLobbyShare = 10001007;
/// Lobby menu: quit button (opens the exit popup).
inline constexpr std::int32_t kLobbyQuit = 10001008;
/// Lobby weekly panel title.
inline constexpr std::int32_t kLobbyWeeklyTop = 10001020;
/// Lobby weekly panel: caption of the player's rank.
inline constexpr std::int32_t kLobbyMyRank = 10001021;
/// Lobby weekly panel: caption of the player's points.
inline constexpr std::int32_t kLobbyMyScore = 10001022;
/// Lobby: loading text over the black cover of the first opening.
inline constexpr std::int32_t kLobbyLoading = 10001030;

// Lobby: settings and credit popups
/// Settings popup title.
inline constexpr std::int32_t kSettingsTitle = 10001101;
/// Settings popup and pause menu: caption of the music switch.
inline constexpr std::int32_t kSettingsMusic = 10001102;
/// Settings popup and pause menu: caption of the sound-effects switch.
inline constexpr std::int32_t kSettingsSound = 10001103;
/// Settings popup: button that opens the credit popup.
inline constexpr std::int32_t kSettingsCredits = 10001104;
/// Credit popup title.
inline constexpr std::int32_t kCreditTitle = 10001110;
/// Credit popup: caption before the developer's name.
inline constexpr std::int32_t kCreditDevelopedBy = 10001111;
/// Credit popup: caption before the composer's name.
inline constexpr std::int32_t kCreditMusicBy = 10001112;
/// Credit popup: button that opens the music-credit web page.
inline constexpr std::int32_t kCreditMusicLink = 10001113;
/// Credit popup: closing line.
inline constexpr std::int32_t kCreditThanks = 10001114;

// Lobby: mode-selection popup with the bomb offer
/// Mode-selection popup: the offer of a bomb for a video.
inline constexpr std::int32_t kBombOfferText = 10001201;
/// Mode-selection popup: what a bomb does.
inline constexpr std::int32_t kBombOfferHint = 10001202;
/// Mode-selection popup: play without a video.
inline constexpr std::int32_t kBombOfferPlay = 10001203;
/// Mode-selection popup: caption of the video button.
inline constexpr std::int32_t kBombOfferWatch = 10001204;

// Lobby: exit, update and review popups
/// Exit popup question.
inline constexpr std::int32_t kExitQuestion = 10001301;
/// Exit popup: quit button.
inline constexpr std::int32_t kExitYes = 10001302;
/// Exit popup: cancel button.
inline constexpr std::int32_t kExitNo = 10001303;
/// Update popup title.
inline constexpr std::int32_t kUpdateTitle = 10001310;
/// Update popup message.
inline constexpr std::int32_t kUpdateText = 10001311;
/// Update popup: button that opens the store page.
inline constexpr std::int32_t kUpdateButton = 10001312;
/// Review popup: first question.
inline constexpr std::int32_t kReviewQuestion = 10001320;
/// Review popup: yes answer to the first question.
inline constexpr std::int32_t kReviewYes = 10001321;
/// Review popup: no answer to the first question.
inline constexpr std::int32_t kReviewNo = 10001322;
/// Review popup, after yes: the request to rate the game.
inline constexpr std::int32_t kReviewRateText = 10001323;
/// Review popup, after yes: button that opens the store page.
inline constexpr std::int32_t kReviewRateNow = 10001324;
/// Review popup, after yes: button that closes the popup.
inline constexpr std::int32_t kReviewNotNow = 10001325;
/// Review popup, after no: the reply.
inline constexpr std::int32_t kReviewSorryText = 10001326;

// Play scene: score labels, Time Attack display and guide texts
/// Play scene: score label prefix, followed by the number ("Score : ").
inline constexpr std::int32_t kHudScorePrefix = 10002001;
/// Play scene: best-score label prefix, followed by the number ("Best : ").
inline constexpr std::int32_t kHudBestPrefix = 10002002;
/// Play scene, Time Attack: caption of the countdown.
inline constexpr std::int32_t kHudTime = 10002003;
/// Play scene: caption of the bomb button.
inline constexpr std::int32_t kHudBomb = 10002004;
/// Play scene guide text: how to move the bar.
inline constexpr std::int32_t kGuideMoveBar = 10002010;
/// Play scene guide text: lifting the finger slows the game.
inline constexpr std::int32_t kGuideSlowMotion = 10002011;
/// Play scene guide text, Time Attack: the goal.
inline constexpr std::int32_t kGuideTimeAttack = 10002012;
/// Play scene guide text: bouncing lasers off the bar powers them up.
inline constexpr std::int32_t kGuideBounce = 10002013;

// Play scene: pause menu
/// Pause menu title.
inline constexpr std::int32_t kPauseTitle = 10002101;
/// Pause menu: resume button.
inline constexpr std::int32_t kPauseResume = 10002102;
/// Pause menu: restart button.
inline constexpr std::int32_t kPauseRestart = 10002103;
/// Pause menu: button back to the lobby.
inline constexpr std::int32_t kPauseMainMenu = 10002104;

// Play scene: continue popup
/// Continue popup: video button.
inline constexpr std::int32_t kContinueWatch = 10002201;
/// Continue popup: button that gives up the continue.
inline constexpr std::int32_t kContinueDecline = 10002202;

// Play scene: result popup
/// Result popup title.
inline constexpr std::int32_t kResultTitle = 10002301;
/// Result popup: caption of the points from lasers bounced off the bar.
inline constexpr std::int32_t kResultBouncedLasers = 10002302;
/// Result popup: caption of the points from enemies.
inline constexpr std::int32_t kResultKilledEnemies = 10002303;
/// Result popup: caption of the points from bricks.
inline constexpr std::int32_t kResultBrokenBricks = 10002304;
/// Result popup: caption of the game's score.
inline constexpr std::int32_t kResultTotalScore = 10002305;
/// Result popup: caption of the player's weekly rank.
inline constexpr std::int32_t kResultWeeklyRank = 10002306;
/// Result popup: caption of the mode's best score.
inline constexpr std::int32_t kResultBestScore = 10002307;
/// Result popup: new-record marker.
inline constexpr std::int32_t kResultNewRecord = 10002308;
/// Result popup: share button.
inline constexpr std::int32_t kResultShare = 10002309;
/// Result popup: button that starts a new game in the same mode.
inline constexpr std::int32_t kResultPlayAgain = 10002310;
/// Result popup: button back to the lobby.
inline constexpr std::int32_t kResultMainMenu = 10002311;

// Loading screens
/// Loading screens: loading text (the dot animator appends the dots).
inline constexpr std::int32_t kLoadingText = 10003001;
/// Loading screens: tip about laser levels.
inline constexpr std::int32_t kLoadingTip1 = 10003010;
/// Loading screens: tip about slow motion.
inline constexpr std::int32_t kLoadingTip2 = 10003011;
/// Loading screens: tip about items.
inline constexpr std::int32_t kLoadingTip3 = 10003012;
/// Loading screens: tip about the game-over line.
inline constexpr std::int32_t kLoadingTip4 = 10003013;
/// Loading screens: tip about the bomb offer.
inline constexpr std::int32_t kLoadingTip5 = 10003014;

// Ranking popup
/// Ranking popup countdown: text before the number ("Reset : -").
inline constexpr std::int32_t kRankingResetPrefix = 10004001;
/// Ranking popup countdown: unit after a number of hours (" HOURS").
inline constexpr std::int32_t kRankingResetHours = 10004002;
/// Ranking popup countdown: unit after a number of seconds (" SECOND(S)").
inline constexpr std::int32_t kRankingResetSeconds = 10004003;
/// Ranking popup: caption of the "Edit Button" that opens the nickname popup.
inline constexpr std::int32_t kRankingSetName = 10004004;
/// Ranking popup: caption of the player's own line.
inline constexpr std::int32_t kRankingMyRank = 10004005;
/// Ranking popup: rank column header.
inline constexpr std::int32_t kRankingColumnRank = 10004006;
/// Ranking popup: nickname column header.
inline constexpr std::int32_t kRankingColumnName = 10004007;
/// Ranking popup: points column header.
inline constexpr std::int32_t kRankingColumnScore = 10004008;
/// Ranking popup: country column header.
inline constexpr std::int32_t kRankingColumnCountry = 10004009;
/// Ranking popup: shown while a tab has no rows.
inline constexpr std::int32_t kRankingEmpty = 10004010;
/// Ranking popup: note under the countdown.
inline constexpr std::int32_t kRankingWeeklyNote = 10004011;

// Nickname popup
/// Nickname popup: the length rule under the input field.
inline constexpr std::int32_t kNicknameRule = 10005001;
/// Nickname popup: a nickname is chosen once.
inline constexpr std::int32_t kNicknameOnce = 10005002;

// Stage list and stage play scenes
/// Stage list scene title.
inline constexpr std::int32_t kStageListTitle = 10006001;
/// Stage play scene: caption shown before the stage number.
inline constexpr std::int32_t kStageLabel = 10006002;
/// Stage play scene: message of a stage without content.
inline constexpr std::int32_t kStageComingSoon = 10006003;
/// Stage play scene: title of the result panel after a clear.
inline constexpr std::int32_t kStageClear = 10006004;
/// Stage play scene: title of the result panel after a block reached the line.
inline constexpr std::int32_t kStageFailed = 10006005;
/// Stage play scene: the result panel's button to the next stage.
inline constexpr std::int32_t kStageNext = 10006006;
/// Stage play scene: the result panel's button back to the stage list.
inline constexpr std::int32_t kStageList = 10006007;
/// Stage list scene: the mark of a stage cleared at least once.
inline constexpr std::int32_t kStageCleared = 10006008;
/// Stage play scene: the hint shown when no laser is left and none can come, as the rows close in.
inline constexpr std::int32_t kStageClosingIn = 10006009;

// Achievements: the three totals, the name of each step and its goal
/// Achievements overlay: heading of the lasers bounced off the bar goals.
inline constexpr std::int32_t kAchieveKindLaser = 10007001;
/// Achievements overlay: heading of the enemies destroyed goals.
inline constexpr std::int32_t kAchieveKindEnemies = 10007002;
/// Achievements overlay: heading of the bricks broken goals.
inline constexpr std::int32_t kAchieveKindBricks = 10007003;
/// Achievement name: first step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName1 = 10007101;
/// Achievement name: second step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName2 = 10007102;
/// Achievement name: third step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName3 = 10007103;
/// Achievement name: fourth step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName4 = 10007104;
/// Achievement name: fifth step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName5 = 10007105;
/// Achievement name: sixth step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName6 = 10007106;
/// Achievement name: seventh step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName7 = 10007107;
/// Achievement name: eighth step of the lasers bounced off the bar.
inline constexpr std::int32_t kAchieveLaserName8 = 10007108;
/// Achievement goal: first step of the lasers bounced off the bar (10).
inline constexpr std::int32_t kAchieveLaserGoal1 = 10007151;
/// Achievement goal: second step of the lasers bounced off the bar (100).
inline constexpr std::int32_t kAchieveLaserGoal2 = 10007152;
/// Achievement goal: third step of the lasers bounced off the bar (500).
inline constexpr std::int32_t kAchieveLaserGoal3 = 10007153;
/// Achievement goal: fourth step of the lasers bounced off the bar (1000).
inline constexpr std::int32_t kAchieveLaserGoal4 = 10007154;
/// Achievement goal: fifth step of the lasers bounced off the bar (5000).
inline constexpr std::int32_t kAchieveLaserGoal5 = 10007155;
/// Achievement goal: sixth step of the lasers bounced off the bar (10000).
inline constexpr std::int32_t kAchieveLaserGoal6 = 10007156;
/// Achievement goal: seventh step of the lasers bounced off the bar (50000).
inline constexpr std::int32_t kAchieveLaserGoal7 = 10007157;
/// Achievement goal: eighth step of the lasers bounced off the bar (100000).
inline constexpr std::int32_t kAchieveLaserGoal8 = 10007158;
/// Achievement name: first step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName1 = 10007201;
/// Achievement name: second step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName2 = 10007202;
/// Achievement name: third step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName3 = 10007203;
/// Achievement name: fourth step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName4 = 10007204;
/// Achievement name: fifth step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName5 = 10007205;
/// Achievement name: sixth step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName6 = 10007206;
/// Achievement name: seventh step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName7 = 10007207;
/// Achievement name: eighth step of the enemies destroyed.
inline constexpr std::int32_t kAchieveEnemiesName8 = 10007208;
/// Achievement goal: first step of the enemies destroyed (10).
inline constexpr std::int32_t kAchieveEnemiesGoal1 = 10007251;
/// Achievement goal: second step of the enemies destroyed (50).
inline constexpr std::int32_t kAchieveEnemiesGoal2 = 10007252;
/// Achievement goal: third step of the enemies destroyed (100).
inline constexpr std::int32_t kAchieveEnemiesGoal3 = 10007253;
/// Achievement goal: fourth step of the enemies destroyed (500).
inline constexpr std::int32_t kAchieveEnemiesGoal4 = 10007254;
/// Achievement goal: fifth step of the enemies destroyed (1000).
inline constexpr std::int32_t kAchieveEnemiesGoal5 = 10007255;
/// Achievement goal: sixth step of the enemies destroyed (5000).
inline constexpr std::int32_t kAchieveEnemiesGoal6 = 10007256;
/// Achievement goal: seventh step of the enemies destroyed (10000).
inline constexpr std::int32_t kAchieveEnemiesGoal7 = 10007257;
/// Achievement goal: eighth step of the enemies destroyed (50000).
inline constexpr std::int32_t kAchieveEnemiesGoal8 = 10007258;
/// Achievement name: first step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName1 = 10007301;
/// Achievement name: second step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName2 = 10007302;
/// Achievement name: third step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName3 = 10007303;
/// Achievement name: fourth step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName4 = 10007304;
/// Achievement name: fifth step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName5 = 10007305;
/// Achievement name: sixth step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName6 = 10007306;
/// Achievement name: seventh step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName7 = 10007307;
/// Achievement name: eighth step of the bricks broken.
inline constexpr std::int32_t kAchieveBricksName8 = 10007308;
/// Achievement goal: first step of the bricks broken (50).
inline constexpr std::int32_t kAchieveBricksGoal1 = 10007351;
/// Achievement goal: second step of the bricks broken (100).
inline constexpr std::int32_t kAchieveBricksGoal2 = 10007352;
/// Achievement goal: third step of the bricks broken (500).
inline constexpr std::int32_t kAchieveBricksGoal3 = 10007353;
/// Achievement goal: fourth step of the bricks broken (1000).
inline constexpr std::int32_t kAchieveBricksGoal4 = 10007354;
/// Achievement goal: fifth step of the bricks broken (5000).
inline constexpr std::int32_t kAchieveBricksGoal5 = 10007355;
/// Achievement goal: sixth step of the bricks broken (10000).
inline constexpr std::int32_t kAchieveBricksGoal6 = 10007356;
/// Achievement goal: seventh step of the bricks broken (50000).
inline constexpr std::int32_t kAchieveBricksGoal7 = 10007357;
/// Achievement goal: eighth step of the bricks broken (100000).
inline constexpr std::int32_t kAchieveBricksGoal8 = 10007358;

// Game service and advertising (desktop overlays and toasts)
/// Achievements overlay title.
inline constexpr std::int32_t kServiceAchievementsTitle = 10008001;
/// Toast when an achievement is unlocked.
inline constexpr std::int32_t kServiceAchievementUnlocked = 10008002;
/// Achievements overlay: state of a locked achievement.
inline constexpr std::int32_t kServiceLocked = 10008003;
/// Achievements overlay: state of an unlocked achievement.
inline constexpr std::int32_t kServiceUnlocked = 10008004;
/// Toast while the game-service sign-in runs.
inline constexpr std::int32_t kServiceSigningIn = 10008005;
/// Toast when the game-service sign-in fails.
inline constexpr std::int32_t kServiceSignInFailed = 10008006;
/// Toast when the network is not reachable.
inline constexpr std::int32_t kServiceNoNetwork = 10008007;
/// Advertising: marker on banners and interstitials.
inline constexpr std::int32_t kAdLabel = 10008010;
/// Advertising: title of a rewarded video.
inline constexpr std::int32_t kAdRewardedVideo = 10008011;
/// Advertising: skip button of a video.
inline constexpr std::int32_t kAdSkip = 10008012;
/// Advertising: shown when a rewarded video has finished.
inline constexpr std::int32_t kAdRewardEarned = 10008013;
/// Advertising: shown when no video is ready.
inline constexpr std::int32_t kAdNoVideo = 10008014;
/// Notice when the settings cannot be written: progress is not being saved.
inline constexpr std::int32_t kSettingsNotSaved = 10008020;
/// Toast after the game-service sign-in; "{0}" stands for the player's name.
inline constexpr std::int32_t kServiceSignedIn = 10008015;
/// Leaderboards overlay title.
inline constexpr std::int32_t kServiceLeaderboardsTitle = 10008016;
/// Achievements overlay without any achievement.
inline constexpr std::int32_t kServiceNoAchievements = 10008017;
/// Leaderboards overlay without any score.
inline constexpr std::int32_t kServiceNoScores = 10008018;

// Words shared by several screens
/// Name of a player without a nickname, followed by the user number ("Player").
inline constexpr std::int32_t kPlayerPrefix = 10009001;
/// Confirmation button of a message.
inline constexpr std::int32_t kOk = 10009002;
/// Yes button.
inline constexpr std::int32_t kYes = 10009003;
/// No button.
inline constexpr std::int32_t kNo = 10009004;
/// Back button of the stage list and stage play scenes.
inline constexpr std::int32_t kBack = 10009005;

/// Achievement name code of a total (1 lasers, 2 enemies, 3 bricks) and step (1 to 8, in the order of
/// the achievement table's rows of that type).
constexpr std::int32_t AchieveName(std::int32_t eType, std::int32_t iStep)
{
    return 10007000 + 100 * eType + iStep;
}
/// Achievement goal code of a total and step, as for AchieveName.
constexpr std::int32_t AchieveGoal(std::int32_t eType, std::int32_t iStep)
{
    return 10007050 + 100 * eType + iStep;
}
/// Number of steps per total that have a name and a goal.
inline constexpr std::int32_t kAchieveStepCount = 8;

/// Every code above, ascending; each language of the table holds each of them.
inline constexpr std::array<std::int32_t, 185> kAllCodes = {
    kGameTitle,
    kGameSubtitle,
    kModeTitleChallenge,
    kClose,
    kVibrationOn,
    kVibrationOff,
    kContinueOfferBlock,
    kShareChooserTitle,
    kRankingTitleChallenge,
    kRankingTabAllTime,
    kRankingTabThisWeek,
    kRankingTabLastWeek,
    kNicknameInvalid,
    kNicknameTitle,
    kNicknameSend,
    kNicknamePlaceholder,
    kModeTitleTimeAttack,
    kRankingTitleTimeAttack,
    kContinueHeadlineBlock,
    kContinueHeadlineTimeUp,
    kContinueOfferTimeUp,
    kLobbyChallenge,
    kLobbyTimeAttack,
    kLobbyStages,
    kLobbyRanking,
    kLobbyAchievements,
    kLobbySettings,
    kLobbyShare,
    kLobbyQuit,
    kLobbyWeeklyTop,
    kLobbyMyRank,
    kLobbyMyScore,
    kLobbyLoading,
    kSettingsTitle,
    kSettingsMusic,
    kSettingsSound,
    kSettingsCredits,
    kCreditTitle,
    kCreditDevelopedBy,
    kCreditMusicBy,
    kCreditMusicLink,
    kCreditThanks,
    kBombOfferText,
    kBombOfferHint,
    kBombOfferPlay,
    kBombOfferWatch,
    kExitQuestion,
    kExitYes,
    kExitNo,
    kUpdateTitle,
    kUpdateText,
    kUpdateButton,
    kReviewQuestion,
    kReviewYes,
    kReviewNo,
    kReviewRateText,
    kReviewRateNow,
    kReviewNotNow,
    kReviewSorryText,
    kHudScorePrefix,
    kHudBestPrefix,
    kHudTime,
    kHudBomb,
    kGuideMoveBar,
    kGuideSlowMotion,
    kGuideTimeAttack,
    kGuideBounce,
    kPauseTitle,
    kPauseResume,
    kPauseRestart,
    kPauseMainMenu,
    kContinueWatch,
    kContinueDecline,
    kResultTitle,
    kResultBouncedLasers,
    kResultKilledEnemies,
    kResultBrokenBricks,
    kResultTotalScore,
    kResultWeeklyRank,
    kResultBestScore,
    kResultNewRecord,
    kResultShare,
    kResultPlayAgain,
    kResultMainMenu,
    kLoadingText,
    kLoadingTip1,
    kLoadingTip2,
    kLoadingTip3,
    kLoadingTip4,
    kLoadingTip5,
    kRankingResetPrefix,
    kRankingResetHours,
    kRankingResetSeconds,
    kRankingSetName,
    kRankingMyRank,
    kRankingColumnRank,
    kRankingColumnName,
    kRankingColumnScore,
    kRankingColumnCountry,
    kRankingEmpty,
    kRankingWeeklyNote,
    kNicknameRule,
    kNicknameOnce,
    kStageListTitle,
    kStageLabel,
    kStageComingSoon,
    kStageClear,
    kStageFailed,
    kStageNext,
    kStageList,
    kStageCleared,
    kStageClosingIn,
    kAchieveKindLaser,
    kAchieveKindEnemies,
    kAchieveKindBricks,
    kAchieveLaserName1,
    kAchieveLaserName2,
    kAchieveLaserName3,
    kAchieveLaserName4,
    kAchieveLaserName5,
    kAchieveLaserName6,
    kAchieveLaserName7,
    kAchieveLaserName8,
    kAchieveLaserGoal1,
    kAchieveLaserGoal2,
    kAchieveLaserGoal3,
    kAchieveLaserGoal4,
    kAchieveLaserGoal5,
    kAchieveLaserGoal6,
    kAchieveLaserGoal7,
    kAchieveLaserGoal8,
    kAchieveEnemiesName1,
    kAchieveEnemiesName2,
    kAchieveEnemiesName3,
    kAchieveEnemiesName4,
    kAchieveEnemiesName5,
    kAchieveEnemiesName6,
    kAchieveEnemiesName7,
    kAchieveEnemiesName8,
    kAchieveEnemiesGoal1,
    kAchieveEnemiesGoal2,
    kAchieveEnemiesGoal3,
    kAchieveEnemiesGoal4,
    kAchieveEnemiesGoal5,
    kAchieveEnemiesGoal6,
    kAchieveEnemiesGoal7,
    kAchieveEnemiesGoal8,
    kAchieveBricksName1,
    kAchieveBricksName2,
    kAchieveBricksName3,
    kAchieveBricksName4,
    kAchieveBricksName5,
    kAchieveBricksName6,
    kAchieveBricksName7,
    kAchieveBricksName8,
    kAchieveBricksGoal1,
    kAchieveBricksGoal2,
    kAchieveBricksGoal3,
    kAchieveBricksGoal4,
    kAchieveBricksGoal5,
    kAchieveBricksGoal6,
    kAchieveBricksGoal7,
    kAchieveBricksGoal8,
    kServiceAchievementsTitle,
    kServiceAchievementUnlocked,
    kServiceLocked,
    kServiceUnlocked,
    kServiceSigningIn,
    kServiceSignInFailed,
    kServiceNoNetwork,
    kAdLabel,
    kAdRewardedVideo,
    kAdSkip,
    kAdRewardEarned,
    kAdNoVideo,
    kServiceSignedIn,
    kServiceLeaderboardsTitle,
    kServiceNoAchievements,
    kServiceNoScores,
    kSettingsNotSaved,
    kPlayerPrefix,
    kOk,
    kYes,
    kNo,
    kBack,
};

} // namespace TextCode
