// Lint of the shipped language packs: the key inventory, the documented gaps, the texts
// other parts of the program depend on, and placeholder agreement between the languages.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "i18n/language_pack.h"

namespace kt::i18n {
namespace {

// Every key of the two packs, in pack order.
const std::vector<std::string> kInventory = {
    "52", "53", "60", "91", "102", "104", "105", "106", "107", "108", "109", "126", "127", "128",
    "129", "130", "131", "132", "133", "134", "135", "136", "137", "138", "139", "140", "141",
    "142", "143", "202", "210", "211", "501", "502", "503", "505", "506", "510", "511", "512",
    "513", "514", "521", "525", "526", "530", "531", "532", "533", "534", "535", "536", "537",
    "538", "616", "617", "618", "650", "651", "10_name", "12_tip", "13_tip", "51_set", "55_key",
    "101_mouse", "110_dpi", "111_dpiadd", "111_dpisubtract", "123_disable", "124_media",
    "500_custom", "520_stop", "addDevice", "operationing", "findDevice", "shooting",
    "highPrecision", "addDpiTitle", "dpiPlaceholder", "customColor", "hexValue", "colorPreview",
    "confirm", "myEquipment", "instructionsBtn", "instructions", "createSuccess", "createConfig",
    "createConfigName", "createConfigTip", "enterConfigName", "import", "importFail",
    "importSuccess", "failTypeError", "importValueOutOfRange", "importValueRefused", "importRange", "importFieldDpiStage", "importFieldDpiCount",
    "importFieldDpiSelected", "importFieldReportRate", "importFieldScroll", "importFieldWakeUp", "importFieldSleep",
    "importFieldButtonCode", "importBindingRefused", "importLeftButtonFixed", "exportSaved",
    "exportFailed", "exportNotWritten", "deviceLeft", "storedDataDamaged", "storedDataKeptAside", "storedProfiles", "storedMacros",
    "macrosSetAside", "storedProfilesAndMacros", "homeNoDevice", "chooserNothingNew", "macroMemoryEmpty", "macroLibraryEmpty",
    "perfWiredRate", "calloutButtonFunction", "backButton", "forwardButton", "maxLimit", "onboardConfig", "noAllowDel", "errorType",
    "notApplicable", "parsingFailure", "isHave", "lengthLimit", "haveSameName",
    "lengthNotAllowEmpty", "sureDelPre", "sureDelAfter", "leftBtnNoChange", "rename", "export",
    "appsMenu", "appsTitle", "appsTip", "appsNone", "appsOpenWindows", "appsNoOpenWindows", "appsTypeLabel",
    "appsTypePlaceholder", "appsAdd", "appsRemove", "appsDone", "appsMarked", "appsNameEmpty", "appsNameTooLong",
    "appsNameRefused", "appsAlreadyNamed", "appsTooMany", "followTitle", "followX11", "followNone", "followGnomeWayland",
    "delete", "deleteSuccess", "succeededRename", "delConfigFile", "keySetting", "dpiSetting",
    "dpiLevel", "dpi_updated", "dpi_value_restored_to_default", "settingsRepaired", "dpi_and_reportrate",
    "performanceSetting", "otherSetting", "charging", "wiredConnect", "2.4GConnect",
    "sufficientCharge", "restAllDefault", "tips", "restAllDefaultComfirm", "comingSoon",
    "systemKey", "keyboardKey", "order", "recordMacro", "insertMouseButton", "insertKeyboardKeys",
    "insertDelayTime", "fireKey", "systemAssignTip", "keyAssignTip", "orderAssignTip",
    "macroAssignTip", "fireKeyTip1", "fireKeyTip2", "fireKeyText1", "fireKeyText2", "fireKeyText3",
    "fireKeyBtn", "fireKeySelectFirst", "fireKeyNotLeftBtn", "fireKeyConfigSuccess",
    "fireKeyConfigFail", "mouse", "leftButton", "rightButton", "middleButton", "forward",
    "backward", "scrollUp", "restoreDefault", "haveSet", "scrollDown", "light", "cut", "copy",
    "paste", "multimedia", "playPause", "mute", "stopPlaying", "previousTrack", "nextTrack",
    "volumeUp", "volumeDown", "system", "screenBrightnessUp", "screenBrightnessDown",
    "browserHomePage", "browserRefresh", "browserStop", "browserForward", "browserBackward",
    "browserFavorite", "browserSearch", "calculator", "myComputer", "mailbox", "keyboard", "edit",
    "zoomOut", "restore", "zoomIn", "resetting", "selectAll", "new", "undo", "open", "newItem",
    "closeItem", "navigation", "retreat", "forwardLead", "windows", "taskbar", "hideShowDesktop",
    "openNarrator", "cycleTaskbarApps", "actionCenter", "fileExplorer", "windowsSettingsCenter",
    "lockScreen", "projectToOtherDevices", "jumpToTray", "launchXboxGameBar", "run", "search",
    "displaySettings", "easyMenu", "emojiPanel", "magnifier", "efficiency", "taskManager",
    "startMenu", "appSwitcher", "endApp", "switchToNextApp", "other", "forbidden", "dpi",
    "dpiSwitch", "newMacro", "restDefaultSetting", "currentDpi", "slow", "fast", "dpiTips",
    "rippleControl", "rippleControlTip", "motionSyncTip", "sleepSetting", "sleepTip", "minute",
    "neverSleep", "pollingRateSetting", "pollingTip", "keyDebounceTime", "keyDebounceTimeTip",
    "milliseconds", "lODSilentHeight", "lODSilentHeightTip", "wakeUp", "wakeUpTip", "moveWakeUp",
    "clickWakeUp", "moveLight", "moveLightTip", "upMoveLight", "downMoveLight", "sensorSetting",
    "lineCorrection", "lineCorrectionTip", "modeSetting", "esportsMode", "esportsModeTip",
    "rollerDirection", "rollerDirectionTip", "forwardDirection", "reverseDirection",
    "mouseFirmwareVersion", "usbNotConnected", "lightSetting", "lightSettingTip", "wave",
    "neonLight", "touringFlash", "yoyoBall", "unidirectionalFlashing", "circularBreathing",
    "turnOffTheLight", "red", "green", "blue", "yellow", "cyan", "purple", "white", "noNeedUpdate",
    "latest", "upgradeNow", "toBeConnected", "receiverFirmwareVersion", "latestVersion",
    "pleaseUpdate", "2.4gNotConnected", "restoreFactorySetting", "restoreFactoryTip",
    "factoryRecovery", "firmwareVersion", "upDateFirmware", "mouseReset", "resetConfirm", "ok",
    "macroName", "pleaseEnter", "selectMacroType", "cycleWhileHolding", "cycleWhileHoldingTip",
    "loopOtherKeysPressed", "loopOtherKeysPressedTip", "loopSameKeysPressed",
    "loopSameKeysPressedTip", "cyclicRepetition", "onceMacro", "save", "reset", "saveExit",
    "directExit", "cancel", "exitMacro", "createType", "standardDelay", "startRecording",
    "stopRecording", "continueRecording", "isSave", "saveSuccess", "saveFail", "macroInsertBefore", "macroInsertAfter", "macroMemoryUsage", "macroMemoryFull", "macroDelayRefused", "macroPauseRefused", "macroNeedsMending", "macroUploading",
    "macroVerifying", "macroUploadNoAnswer", "macroUploadDiffers", "macroUploadError", "linkGone", "linkWriteFailed",
    "linkAccessDenied",
    "writeNotApplied", "writeNotAppliedText", "writeWhatDpi", "writeWhatDpiStage", "writeWhatReportRate",
    "writeWhatSleep", "writeWhatScroll", "writeWhatWakeUp", "writeWhatBinding", "writeWhatResetKey",
    "writeWhatResetAll", "writeWhatFactory", "writeWhatProfile", "writeWhatMacroDelete", "macroNameTaken", "resetMarco",
    "haveReset", "lessThan", "loading", "batteryPercent", "batteryLevel", "trayCharging",
    "accessDeniedTitle", "accessDeniedText", "accessDeniedFix", "accessDeniedApply", "accessDeniedCard",
    "accessDeniedNoRule", "batteryLowTitle", "batteryLowBody",
    "batteryCriticalTitle", "batteryCriticalBody", "batteryNoticeSetting", "batteryNoticeTip",
    "keyLabelsSetting", "keyLabelsTip", "keyLabelsAuto", "keyLabelsLayout_us", "keyLabelsLayout_gb",
    "keyLabelsLayout_de", "keyLabelsLayout_fr", "keyLabelsLayout_es", "keyLabelsLayout_it", "keyLabelsLayout_pt",
    "keyLabelsLayout_se", "keyLabelsLayout_ru", "keyLabelsLayout_jp", "macroInsertText", "macroInsertTextPlaceholder",
    "macroInsertTextUntypeable",
    "historyTitle", "historyTip", "historyEmpty", "historyRestore", "historyRestoreTitle",
    "historyRestoreConfirm", "historyRestored", "history_factoryReset",
    "history_resetAllBindings", "history_profileImport", "history_profileDelete",
    "history_macroDelete", "history_macroUpload", "history_restore", "history_mouseDiffered",
    "history_storedApplied", "mouseDifferedTitle", "mouseDifferedKept", "mouseDifferedItem",
    "mouseDifferedMore", "mouseDifferedLine", "mouseDifferedSeparator", "mouseDifferedApply",
    "mouseDifferedKeep", "mouseDifferedApplied", "differ_dpiStage", "differ_dpi_count",
    "differ_dpi_index", "differ_report_rate", "differ_scroll_flag", "differ_sleep_light",
    "differ_lod_value", "differ_key_respond", "differ_highspeed_mode", "differ_wakeup_flag",
    "differ_sensor_flag", "differ_light_mode", "differ_move_light_flag", "shareOffer",
    "shareOfferTip", "shareAccept", "shareDecline", "shareStarted", "shareTitle", "shareWith",
    "shareNone", "shareStop", "history_shared",
    "chooserConnect", "connectionLost",
    "paletteFilter", "paletteFilterCount", "paletteFilterNone", "palettePressKey", "palettePressKeyWaiting",
    "palettePressKeyMissing", "noticeClose", "languageMenu",
};

const std::set<std::string> kOnlyInZhCn = {"111_dpiadd", "111_dpisubtract", "light"};
const std::set<std::string> kOnlyInEnUs = {};

LanguagePack loadOrFail(const char* code) {
  auto pack = loadLanguagePack(code);
  if (!pack) ADD_FAILURE() << "pack " << code << " does not load";
  return pack.value_or(LanguagePack());
}

std::set<std::string> placeholderNames(const std::string& text) {
  static const std::regex placeholder(R"(\{\{\s*([A-Za-z0-9_]+)\s*\}\})");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(LanguagePacks, HoldExactlyTheInventoryExceptTheDocumentedGaps) {
  ASSERT_EQ(kInventory.size(), 503u);
  ASSERT_EQ(std::set<std::string>(kInventory.begin(), kInventory.end()).size(), kInventory.size());
  for (const auto& [code, missing] : {std::pair{"zh_CN", kOnlyInEnUs}, std::pair{"en_US", kOnlyInZhCn}}) {
    const LanguagePack pack = loadOrFail(code);
    for (const auto& key : kInventory) {
      EXPECT_EQ(pack.find(key) != nullptr, !missing.contains(key)) << code << " key " << key;
    }
    EXPECT_EQ(pack.texts().size(), kInventory.size() - missing.size()) << code << " holds keys outside the inventory";
  }
}

TEST(LanguagePacks, CarryTheTextsTheViewsQuote) {
  struct Case {
    const char* key;
    const char* enUs;
    const char* zhCn;
  };
  const Case cases[] = {
      {"findDevice", "Found {{count}} devices", "当前发现 {{count}} 个设备"},
      {"dpi_and_reportrate", "DPI level：{{valueLevel}}\nDPI value：{{value}}\nRate of return:{{rate}}",
       "DPI档位：{{valueLevel}}\nDPI值：{{value}}\n回报率:{{rate}}"},
      {"sureDelPre", "Are you sure you want to delete \"", "确定删除"},
      {"sureDelAfter", "\"? It cannot be restored after deletion, please operate with caution.",
       "吗？删除后不可恢复，请谨慎操作"},
      {"2.4GConnect", "2.4G", "2.4G连接"},
      {"wiredConnect", "Wired", "有线连接"},
      {"onboardConfig", "Onboard configuration", "板载配置"},
      {"530", "Macro", "宏"},
      {"ok", "Confirm", "确定"},
      {"confirm", "Confirm", "确认"},
      {"jumpToTray", " Jump to tray", "跳转到系统托盘"},
      {"isHave", "IsHave", "该名称已存在，请重新输入"},
      {"lessThan", "Less than {{val}}", "低于{{val}}"},
  };
  const LanguagePack en = loadOrFail("en_US");
  const LanguagePack zh = loadOrFail("zh_CN");
  for (const auto& c : cases) {
    const std::string* enText = en.find(c.key);
    const std::string* zhText = zh.find(c.key);
    ASSERT_TRUE(enText && zhText) << c.key;
    EXPECT_EQ(*enText, c.enUs) << c.key;
    EXPECT_EQ(*zhText, c.zhCn) << c.key;
  }
  EXPECT_EQ(*zh.find("111_dpisubtract"), "DPI -");
  EXPECT_EQ(*en.find("loading"), "Loading...");
}

TEST(LanguagePacks, BothLanguagesUseTheSamePlaceholdersAndNoEmptyTexts) {
  const LanguagePack en = loadOrFail("en_US");
  const LanguagePack zh = loadOrFail("zh_CN");
  for (const auto& [key, zhText] : zh.texts()) {
    EXPECT_FALSE(zhText.empty()) << key;
    if (const std::string* enText = en.find(key)) {
      EXPECT_FALSE(enText->empty()) << key;
      EXPECT_EQ(placeholderNames(*enText), placeholderNames(zhText)) << key;
    }
  }
}

TEST(LanguagePacks, RejectDocumentsThatAreNotFlatTextTables) {
  EXPECT_TRUE(LanguagePack::fromJson(R"({"a": "x", "b.c": ""})"));
  for (const char* bad : {"", "not json", "[\"a\"]", R"({"a": 1})", R"({"a": {"b": "c"}})", R"({"a": null})"}) {
    EXPECT_FALSE(LanguagePack::fromJson(bad)) << bad;
  }
}

TEST(LanguagePacks, APackThatIsNotShippedIsNamedOnTheConsole) {
  std::vector<std::string> lines;
  setConsoleSink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  EXPECT_FALSE(loadLanguagePack("de_DE"));
  setConsoleSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/locales/de_DE.json"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace kt::i18n
