#include "apps/StandIn.h"

#include "app/store/StoreHosts.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxGlobal.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/WeChatLogin.h"
#include "tools/samplegen/SampleMaterials.h"

namespace host {

StandIn::StandIn(const std::string& samplesDir, const std::string& keepDir) {
  server_.serveDirectory("/material", samplesDir + "/material");
  films_ = std::make_unique<tools::FilmService>(server_);
  share_ = std::make_unique<tools::ShareService>(server_);
  share_->acceptEveryFilm(true);
  accounts_ = std::make_unique<tools::AccountService>(server_);
  // The site's cards name the sample film where the material tree has it,
  // the site's video of it, and the works each user saved through the film service.
  tools::CommunitySite::Films siteFilms;
  siteFilms.sampleFilmPath = "/material/" + samplegen::filmPath(samplegen::FILM_ID);
  siteFilms.videoPath = std::string("/videos/") + samplegen::SAMPLE_VIDEO;
  siteFilms.works = films_->worksOf();
  site_ = std::make_unique<tools::CommunitySite>(server_, std::move(siteFilms));
  server_.serveDirectory("/videos", samplesDir + "/videos");
  films_->addFilm(samplegen::FILM_ID);  // the sample film may be saved back
  if (!keepDir.empty()) films_->keepIn(keepDir);
  store_ = std::make_unique<tools::StoreService>(server_, samplesDir + "/store");
  // WeChat is played here too: it counts as installed and answers a sign-in
  // request with a code the account service knows for a user of its own.
  accounts_->addUser(WECHAT_USER_MOBILE, WECHAT_USER_NICKNAME, WECHAT_USER_PASSWORD);
  accounts_->addWeChatCode(WECHAT_ANSWER_CODE, WECHAT_USER_MOBILE, "");
  auto& weChat = platform::sdk::WeChatLogin::shared();
  weChat.setInstalled(true);
  weChat.setAnswerCode(WECHAT_ANSWER_CODE);
  server_.start();
}

StandIn::~StandIn() { server_.stop(); }

std::string StandIn::sampleFilmUrl() const {
  return baseUrl() + "/material/" + samplegen::filmPath(samplegen::FILM_ID);
}

void StandIn::patchConfiguration() const {
  auto config = tarvine::ConfigInfo::instance();
  const std::string origin = CONFIGURED_ORIGIN;
  for (const std::string& name : config->classInfo().propertyNames()) {
    platform::Value v = config->getProperty(name);
    if (!v.isString()) continue;
    std::string text = v.toString();
    if (text.rfind(origin, 0) != 0) continue;
    config->setProperty(name, platform::Value(baseUrl() + text.substr(origin.size())));
  }
  config->setProperty("createScriptUrl", platform::Value(films_->createScriptUrl()));
  config->setProperty("scriptSaveUrl", platform::Value(films_->scriptSaveUrl()));
  config->setProperty("previewSaveUrl", platform::Value(films_->previewSaveUrl()));
  config->setProperty("loadMaterialUrl", platform::Value(baseUrl() + "/material"));
  kestrova::app::StoreHosts::instance().setStoreHost(store_->storeHost());
  kestrova::app::StoreHosts::instance().setFeaturedHost(store_->featuredHost());
  // The sample pictures are drawn at the generator's pixel size.
  config->imagePixel = samplegen::IMAGE_PIXEL;
  tarvine::MxGlobal::initialization();  // the scene size follows the picture size
  platform::sdk::ServiceSettings::shared().rebase(origin, baseUrl());
  // The services configured on https (the account service) are served here too, on plain http.
  platform::sdk::ServiceSettings::shared().rebase(CONFIGURED_SECURE_ORIGIN, baseUrl());
}

std::string StandIn::expand(std::string text) const {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{sample-film}", sampleFilmUrl()},
                                   {"{stand-in}", baseUrl()}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace host
