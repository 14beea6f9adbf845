/*
 * Gives a page its language state and changes the language for all sessions at once. Both the
 * state answer and the change event are built by languageState, so a page can handle them alike. A
 * change runs from the store through each session's translator to the tray.
 */
#include "context/language_setting.h"
#include "i18n/language_code.h"
#include "server/rpc_methods.h"
#include "server/rpc_page.h"

namespace kt::server {

namespace {

constexpr std::size_t kMaxCodeLength = 64;

nlohmann::ordered_json languageState(const i18n::Translator& translator) {
  auto languages = nlohmann::ordered_json::array();
  for (const auto& language : i18n::languages())
    languages.push_back({{"code", language.code}, {"name", language.name}, {"htmlLang", language.pageLanguage}});
  // `lang` and the texts come from the translator passed in, so a session's language must be set
  // before this is called for it.
  return {{"lang", translator.lang()},
          {"htmlLang", i18n::documentLanguageMark(translator.lang())},
          {"languages", std::move(languages)},
          {"texts", translator.resolvedTexts()}};
}

boost::asio::awaitable<nlohmann::json> i18nState(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json(languageState(session.translator()));
}

// Stored first: a choice that cannot be kept switches nothing. Then every open page is
// relabelled at once, and the tray follows.
boost::asio::awaitable<nlohmann::json> changeLanguage(Session& session, nlohmann::json params) {
  auto code = stringParam(params, "code");
  if (code.size() > kMaxCodeLength) badParams("\"code\" is too long");
  auto& server = session.server();
  // The value returned by saveLanguage is what gets applied from here on, not the code the page
  // sent.
  std::string lang = context::saveLanguage(server.store, code);
  for (Session* open : server.sessions()) {
    // The order matters: the event's texts are read from the translator this call has just
    // switched.
    open->setLanguage(lang);
    open->sendEvent("i18n.changed", languageState(open->translator()));
  }
  nlohmann::json args = {{"lang", lang}};
  runShellCommand(server, "update_tray_language", args);
  co_return nlohmann::json();
}

}  // namespace

void addI18nMethods(RpcRouter& router) {
  router.add("i18n.state", i18nState);
  router.add("i18n.changeLanguage", changeLanguage);
  // {lang, htmlLang, texts}, to every open page.
  router.addEvent("i18n.changed");
}

}  // namespace kt::server
