/*
 * Carries out the actions that community pages ask for. An action reads its argument through
 * argumentObject, has the addresses it uses judged by the settings, and then pushes a native
 * screen onto the home navigation, sends a JSON request to the interactive context or calls the
 * host. Some actions work in pairs through members: openSubWebScreen leaves the screen that
 * closeScreen takes apart, openAnimoraPlayer leaves what reopenAnimoraPlayer repeats, and share
 * leaves the argument and controller that its reply and alert need later. Without a host, the
 * actions that need the home navigation do nothing.
 */
#include "shell/web/qorWindow.h"

#include <filesystem>
#include <system_error>

#include "bridge/native/InteractiveContext.h"
#include "platform/core/RunLoop.h"
#include "platform/native/NativeDirs.h"
#include "platform/runtime/ScriptName.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/KSVViewTool.h"
#include "shell/app/KVQJsonKit.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/app/shareModel.h"
#include "shell/web/CommunitySettings.h"
#include "shell/web/KSVOpenScreenViewController.h"
#include "shell/web/KSVTool.h"
#include "shell/web/QorCall.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"

namespace kestrova::shell {

namespace fs = std::filesystem;
using platform::Value;
using namespace platform::native;

namespace {

// A member of the argument as text: texts as they are, numbers as their
// text, anything else (or nothing) as the empty text.
std::string textOf(const Value& object, const char* key) {
  const Value v = object.get(key);
  if (v.isString()) return v.toString();
  // Ids may come as numbers or as texts: {"scriptId":12} and {"scriptId":"12"} both read as "12".
  if (v.kind() == Value::Kind::Number || v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Uint)
    return v.toString();
  return "";
}

// Unlike textOf, keeps an absent member apart from an empty text and does not accept numbers:
// {"text":5} gives nothing, {"text":""} gives an empty text.
qorWindow::Text optionalText(const Value& object, const char* key) {
  const Value v = object.get(key);
  if (v.isString()) return v.toString();
  return std::nullopt;
}

// An address a page hands over: absent or empty, or one the site's
// settings accept (logged when refused).
bool acceptableAddress(const std::optional<std::string>& url, const std::string& use) {
  // An address left out is no reason to refuse the action, so absent and empty ones pass without
  // asking the settings.
  return !url || url->empty() || CommunitySettings::shared().acceptsPageAddress(*url, use);
}

}  // namespace

// Made on the first call and kept until the process ends, so the members set by one page call are
// still there for the next.
const std::shared_ptr<qorWindow>& qorWindow::sharedQorWindow() {
  static const auto shared = std::make_shared<qorWindow>();
  return shared;
}

// Compares the whole name, case included. hasFun answers from this list alone, so a method missing
// here is reported to pages as unsupported even if the class has it.
bool qorWindow::isSupported(const std::string& name) {
  for (const char* supported : {"showToastText", "openVideoPlayer", "openAnimoraPlayer", "openAnimoraEditor",
                                "setToken", "clearToken", "logout", "openSubWebScreen", "closeScreen", "hasFun"})
    if (name == supported) return true;
  return false;
}

// Absent text, text that does not parse and JSON that is no object, such as [1], all give an empty
// map, so callers can read members without checking first.
Value qorWindow::argumentObject(const Text& argument) {
  if (!argument) return Value::map();
  auto parsed = KVQJsonKit().jsonWithString(*argument);
  if (!parsed || parsed->error || !parsed->result.isMap()) return Value::map();
  return parsed->result;
}

// Reads the store on each call, so a request carries the token of that moment; the text is empty
// when no token or no id is stored.
std::string qorWindow::storedTokenId() {
  auto token = KSVArchiverTool::Token();
  return token && token->tokenId ? *token->tokenId : std::string();
}

std::shared_ptr<NavigationController> qorWindow::homeNavigation() const {
  return host_ ? host_->homeNavigationController() : nullptr;
}

void qorWindow::openVideoPlayer(const Text& argument) {
  const Value arg = argumentObject(argument);
  const Text url = optionalText(arg, "url");
  const Text commentUrl = optionalText(arg, "commentUrl");
  // Both addresses are judged before anything opens, so one refused address stops the whole
  // action, even if the other is fine.
  if (!acceptableAddress(url, "openVideoPlayer's video") ||
      !acceptableAddress(commentUrl, "openVideoPlayer's comment page"))
    return;
  auto navigation = homeNavigation();
  if (!navigation) return;
  auto screen =
      VVViewNoControlPlayerViewController::initWithUrl(url, 2, optionalText(arg, "title"), commentUrl);
  // The player's login prompt opens the login screen the home screen offers;
  // signing in there is on the way back to this video, which opens again.
  screen->setLoginScreenMaker(platform::callable_fn<platform::native::ViewControllerRef()>(
      this, [this, argument]() -> platform::native::ViewControllerRef {
        // Registered when the login screen is asked for, not when the player opens. The captured
        // argument goes through openVideoPlayer again after the sign-in, so its addresses are
        // judged anew.
        AccountSignIn::setAfterSignIn(platform::callable_fn<void()>(this, [this, argument] { openVideoPlayer(argument); }));
        return host_ ? host_->makeLoginScreen() : nullptr;
      }));
  navigation->pushViewController(screen, true);
}

void qorWindow::showToastText(const Text& argument, const std::shared_ptr<WebView>&) {
  const Text text = optionalText(argumentObject(argument), "text");
  // A text that is present but empty still goes to the toast; only an absent one, or one that is
  // not a text, is dropped.
  if (text) KSVViewTool::sharedManager()->showToastText(*text);
}

// Works from the stored login outwards: first the token, then the cookie files, then the login
// cookies, and the host last, so that its logout runs when the token and cookies have been dealt
// with.
void qorWindow::clearToken() {
  auto token = KSVArchiverTool::Token();
  if (token && token->tokenId) KSVArchiverTool::removeToken();
  std::error_code ec;
  const fs::path cookies = NativeDirs::libraryDirectory() / "Cookies";
  // The error code forms keep this from throwing: a missing folder sets ec and the loop does not
  // start. A successful increment clears ec, so one file that cannot be removed does not keep the
  // rest from being tried.
  for (auto it = fs::directory_iterator(cookies, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".binarycookies") fs::remove(it->path(), ec);
  // The site must not go on knowing a user who logged out.
  KSVTool::sharedManager()->clearLoginCookies();
  if (host_) host_->logout();
}

void qorWindow::openSubWebScreen(const Text& argument) {
  auto navigation = homeNavigation();
  if (!navigation) return;
  // An absent address becomes an empty text and is put to the settings like any other; here it
  // does not pass by default as in acceptableAddress.
  const std::string url = optionalText(argumentObject(argument), "url").value_or("");
  if (!CommunitySettings::shared().acceptsPageAddress(url, "openSubWebScreen")) return;
  auto screen = std::make_shared<KSVOpenScreenViewController>();
  screen->setUrl(url);
  // Remembered for closeScreen, which a page calls without naming a screen. There is one place, so
  // it holds the sub screen opened last.
  OpenScreen = screen;
  navigation->pushViewController(screen, true);
}

void qorWindow::closeScreen() {
  // With no sub screen open, or on a second call, there is nothing to do.
  if (!OpenScreen) return;
  // The member is emptied before the screen is taken apart, so a call coming back in here returns
  // at once, while the local reference keeps the screen alive to the end.
  auto screen = std::move(OpenScreen);
  OpenScreen.reset();
  if (auto navigation = screen->navigationController()) navigation->popViewController(true);
  // A reference to the screen's own member, so that the reset below empties it in the screen and
  // not just a copy.
  if (auto& container = screen->webViewSuperView) {
    if (auto page = container->ksvWebView) {
      // The handlers are taken off before the final load; otherwise that load would still be
      // reported to the decision handler and the load hooks of a closing screen.
      page->stopLoading();
      page->setDecisionHandler({});
      page->setDidStartLoad({});
      page->setDidFinishLoad({});
      page->setDidFailLoad({});
      page->loadHTMLString("", "");
    }
    container->removeWebViewSuperView();
    container.reset();
  }
  if (screen->MyView) screen->MyView->removeFromSuperview();
  screen->MyView.reset();
}

void qorWindow::openAnimoraPlayer(const Text& argument, const platform::ObjectRef& viewController) {
  const Value arg = argumentObject(argument);
  if (!acceptableAddress(textOf(arg, "scriptUrl"), "openAnimoraPlayer's film") ||
      !acceptableAddress(textOf(arg, "commentUrl"), "openAnimoraPlayer's comment page"))
    return;
  // Built from named keys, so whatever else the page sent stays behind. For {"scriptId":7,"x":1}
  // the stage gets scriptId "7", empty addresses and the stored token.
  Value request = Value::map({{"token", storedTokenId()},
                              {"scriptId", textOf(arg, "scriptId")},
                              {"scriptUrl", textOf(arg, "scriptUrl")},
                              {"commentUrl", textOf(arg, "commentUrl")}});
  // Recorded only once the addresses are accepted, so a refused call leaves the earlier film as
  // the one to reopen. The opener is held weakly, so it can go away in the meantime.
  lastPlayerArgument_ = argument;
  lastPlayerOpener_ = viewController;
  kestrova::native::InteractiveContext::sharedManager().callStartAnimoraPlayerViewController(
      viewController, KVQJsonKit().stringWithJson(request));
}

void qorWindow::reopenAnimoraPlayer() {
  // The locked reference keeps the opening screen alive during the call. The argument passed on is
  // the member itself, which openAnimoraPlayer then assigns to itself without harm.
  auto opener = lastPlayerOpener_.lock();
  if (!lastPlayerArgument_ || !opener) return;
  openAnimoraPlayer(lastPlayerArgument_, opener);
}

// Builds its request as openAnimoraPlayer does, with the user's id in place of the comment page,
// and remembers nothing for reopening.
void qorWindow::openAnimoraEditor(const Text& argument, const platform::ObjectRef& viewController) {
  const Value arg = argumentObject(argument);
  if (!acceptableAddress(textOf(arg, "scriptUrl"), "openAnimoraEditor's film")) return;
  auto token = KSVArchiverTool::Token();
  Value request = Value::map({{"token", storedTokenId()},
                              {"scriptId", textOf(arg, "scriptId")},
                              {"scriptUrl", textOf(arg, "scriptUrl")},
                              {"userId", token && token->userId ? *token->userId : std::string()}});
  kestrova::native::InteractiveContext::sharedManager().callStartAnimoraEditorViewController(
      viewController, KVQJsonKit().stringWithJson(request));
}

void qorWindow::share(const Text& argument, const platform::ObjectRef& controller) {
  // The reply and the alert's button come later, so the controller and the argument are kept in
  // members until then; a further share replaces them.
  viewController = controller;
  myJsonString = argument;
  const std::string id = textOf(argumentObject(argument), "id");
  std::string base = CommunitySettings::shared().siteBaseUrl;
  // Lets the base address be set with or without its final slash.
  if (!base.empty() && base.back() != '/') base += '/';
  // Id and token are percent-encoded, so a character such as & in them stays part of the value and
  // does not start another parameter.
  const std::string url = base + "index.php?app=api&api_version=Qor&mod=Share&act=videoReady&weibo_id=" +
                          HttpExchange::percentEncode(id) + "&token=" + HttpExchange::percentEncode(storedTokenId());
  WRTRequestManager::postWithJson(url, Value(), platform::callable_mp(this, &qorWindow::onVideoReady),
                                  platform::callable_fn<void(const RequestError&)>(this, [](const RequestError&) {
                                    platform::trace("videoReady failed");
                                  }));
}

void qorWindow::onVideoReady(const Value& reply) {
  // Compared as text, so 0 and "0" count alike. A reply that is no map gives an empty code, which
  // matches no branch, and nothing is shown.
  const std::string code = reply.isMap() ? reply.get("code").toString() : "";
  if (code == "0") {
    auto model = shareModel::modelWithDictionary(reply.get("result"));
    // The sheet gets the controller stored by share; without a host or a model nothing opens.
    if (host_ && model) host_->openShareSheet(model, viewController);
  } else if (code == "9") {
    auto alert = std::make_shared<AlertView>("提示", "本动画第一次被分享，快来生成视频分享吧！ ", "关闭",
                                             std::vector<std::string>{"继续"});
    // The tag lets alertView tell this alert from others. Its second button leads on to the export
    // request.
    alert->setTag(kShareAlertTag);
    alert->setHandler(platform::callable_mp(this, &qorWindow::alertView));
    alert->show();
  } else if (code == "200") {
    // Only informs: it has a closing button and no handler, so nothing follows from it.
    auto alert = std::make_shared<AlertView>("", "本动画暂不支持分享！", "关闭", std::vector<std::string>{});
    alert->show();
  }
}

void qorWindow::alertView(AlertView& alert, int buttonIndex) {
  // Index 1 is the button after the closing one; any other index, or an alert with another tag,
  // ends here.
  if (alert.tag() != kShareAlertTag || buttonIndex != 1) return;
  const Value arg = argumentObject(myJsonString);
  // share sends only the id and does not look at the film's address, so it is judged here, before
  // the stage gets it.
  if (!acceptableAddress(textOf(arg, "scriptUrl"), "the export's film")) return;
  // Only what the stage's exporter reads goes on.
  Value request = Value::map({{"scriptId", textOf(arg, "scriptId")},
                              {"scriptUrl", textOf(arg, "scriptUrl")},
                              {"weiboId", textOf(arg, "id")},
                              {"token", storedTokenId()}});
  kestrova::native::InteractiveContext::sharedManager().callStartAnimoraExportViewController(
      viewController, KVQJsonKit().stringWithJson(request));
}

// Only leaves a trace; the host is told of a logout by clearToken.
void qorWindow::logout() { platform::trace("qorWindow logout"); }

void qorWindow::hasFun(const std::shared_ptr<WebView>& webView, const Text& argument, const Text& callBack) {
  // The callback's name becomes part of the script text below, so one that isIdentifierPath does
  // not accept is dropped and the page gets no answer.
  if (!webView || !callBack || !platform::ScriptName::isIdentifierPath(*callBack)) return;
  const Value fun = argumentObject(argument).get("fun");
  // A "fun" that is absent, not a text or not in the list gives 0, so the page still gets an
  // answer: {"fun":"closeScreen"} yields 1, {"fun":"share"} yields 0.
  const int n = fun.isString() && isSupported(fun.toString()) ? 1 : 0;
  webView->evaluateScript(*callBack + "(" + Value::map({{"result", n}}).toJson() + ");", {});
}

}  // namespace kestrova::shell
