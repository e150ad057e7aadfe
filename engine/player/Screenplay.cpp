/*
 * Holds one film document and moves it between memory, its byte container, the user's local draft
 * and the server. Reading takes a container apart item by item: the script item fills the stage
 * values and the list of sources, and material items go to the asset manager. A load then queues
 * missing material records and, when that queue is done, the atlases, voice-overs and music. An
 * upload first gets an id for a film that still has the default one, sends its cover if there is
 * one, then the script. Loads and uploads each carry a ticket that a newer run or dispose() makes
 * stale, so late replies are dropped.
 */
#include "engine/player/Screenplay.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/assets/ScriptLoadHelper.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/ScreenplayFormatError.h"
#include "engine/player/ScreenplayText.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;

namespace {

// Stands for "not set yet" in the stage values and the film length. toBytes refuses values that
// are not finite, so a document that was neither created nor read with values cannot be written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The view points into the item's own bytes, so it may be used only while the item keeps its
// content. The length is compared before the subtraction because the sizes are unsigned: 10 bytes
// with skip 4 give 6 characters, while skip 10 or 12 gives an empty view instead of a wrapped
// length.
std::string_view contentText(const MergeFileItem& item, size_t skip = 0) {
  if (!item.content || item.content->length() <= skip) return {};
  return std::string_view(reinterpret_cast<const char*>(item.content->data()) + skip,
                          item.content->length() - skip);
}

// Only the first two characters decide. An id shorter than that yields a shorter prefix, which
// equals none of the four types.
bool isBundleId(const std::string& id) {
  std::string type = id.substr(0, 2);
  return type == "20" || type == "23" || type == "21" || type == "22";
}

bool isActionId(const std::string& id) {
  return id.compare(0, 2, "93") == 0;
}

// "errId" absent, 0 or empty: the id request went through.
bool idReplyOk(const Value& reply) {
  // An answer without "errId" counts as success here, unlike in uploadReplyOk, so the caller first
  // checks that the reply is a map at all.
  if (!reply.has("errId")) return true;
  Value e = reply.get("errId");
  return e.isNullish() || e.looseEquals(Value(0)) || (e.isString() && e.str().empty());
}

// "errId" present and equal to 0.
bool uploadReplyOk(const Value& reply) {
  // Success has to be stated: a missing or null "errId" counts as a refusal, so an empty answer is
  // not taken for a stored film.
  return reply.isMap() && reply.has("errId") && reply.get("errId").looseEquals(Value(0)) &&
         !reply.get("errId").isNullish();
}

}  // namespace

// A missing or empty id becomes DEFAULT_ID, which upload() later reads as the sign that the film
// still needs an id of its own.
Screenplay::Screenplay(const Text& id, const Text& url, Value header, AssetManagerRef assetManager)
    : mId(id && !id->empty() ? id : Text(DEFAULT_ID)),
      mUrl(url),
      mHeader(std::move(header)),
      mAssetsManager(std::move(assetManager)),
      mStageWidth(kNaN),
      mStageHeight(kNaN),
      mStagePixel(kNaN),
      mTotalTime(kNaN),
      logger(Logger::getLogger("tarvine.Screenplay")) {}

Screenplay::~Screenplay() = default;

// Pending callbacks are released without being called. The asset manager was handed in, so it is
// only let go, while the source list is disposed here. The empty mId left behind is how toBytes
// recognises a disposed document.
void Screenplay::dispose() {
  mId.reset();
  mUrl.reset();
  mHeader = Value();
  mAssetsManager.reset();
  mOnUploadResult.reset();
  mOnLoadComplete.reset();
  if (mScript) mScript->clear();
  mScript.reset();
  mMp3s.reset();
  if (mSourceList) mSourceList->dispose();
  mSourceList.reset();
  mOperations.clear();
  // Replies still on their way find neither a load nor an upload to end.
  mLoads.drop();
  // Makes a later finishLoad return at its first check, so nothing more is posted.
  mLoadFinished = true;
  mUploads.drop();
}

// Leaves a new empty list rather than none. applyText adds to the list it finds, so ids of an
// earlier film stay in it unless the list is emptied first.
void Screenplay::clearSourceList() {
  if (mSourceList) mSourceList->dispose();
  mSourceList = std::make_shared<SourceList>();
}

// Gives a new film the finite stage values and length that toBytes demands. The script and the
// list of voice-overs are not set here, and toBytes throws until both are.
void Screenplay::create() {
  mStageWidth = ScreenplayText::DEFAULT_STAGE_WIDTH;
  mStageHeight = ScreenplayText::DEFAULT_STAGE_HEIGHT;
  mStagePixel = ScreenplayText::DEFAULT_STAGE_PIXEL;
  mTotalTime = 0;
  mVersion = VERSION_CREATE;
}

// ---- Writing -------------------------------------------------------------

std::string Screenplay::createLine1() const {
  // Ids "a" and "b" give "a,b". Without a source list the line is empty, but toBytes still writes
  // its line break, so the values stay on the second line.
  std::string line;
  if (!mSourceList) return line;
  for (const std::string& id : mSourceList->getSources()) {
    if (!line.empty()) line += ',';
    line += id;
  }
  return line;
}

// Film values and bundle facings share one map, so a bundle id must never equal one of the ID_
// keys. A bundle with facings 1 and 3 adds its id with [1,3]. Version, dub and music are wrapped
// in arrays of one element, while the length and the sound list go in as they are.
std::string Screenplay::createLine2() const {
  Value values = Value::map();
  values.set(ID_STAGE, Value::array({mStageWidth, mStageHeight, mStagePixel}));
  values.set(ID_CREATE_VERSION, Value::array({JsonField::toValue(mVersion)}));
  values.set(ID_DURATION, Value(mTotalTime));
  values.set(ID_DUB, Value::array({JsonField::toValue(mDub)}));
  values.set(ID_BG_MUSIC, Value::array({JsonField::toValue(mBgMusic)}));
  values.set(ID_SOUNDS, mSounds);
  if (mSourceList) {
    for (const std::string& id : mSourceList->getBundlesArray()) {
      Value faces = Value::array();
      for (int f : mSourceList->getBundleFaces(id)) faces.push(Value(f));
      values.set(id, faces);
    }
  }
  return Json::encode(values);
}

// Every check comes before the first byte is written, so an incomplete film throws instead of
// giving a partial container. uploadScript turns the exception into a result code; save2Local lets
// it through to its caller.
ByteArrayRef Screenplay::toBytes() const {
  if (!mId) throw std::logic_error("screenplay: the document was disposed");
  if (!std::isfinite(mStageWidth) || !std::isfinite(mStageHeight) || !std::isfinite(mStagePixel))
    throw std::invalid_argument("screenplay: the stage width, height and image resolution are not set");
  if (!std::isfinite(mTotalTime)) throw std::invalid_argument("screenplay: the film length is not a number");
  if (!mScript) throw std::logic_error("screenplay: no script text set");
  if (!mMp3s) throw std::logic_error("screenplay: no list of voice-overs set");

  Value header = Value::map({{"id", Value(*mId)},
                             {"url", JsonField::toValue(mUrl)},
                             {"token", Value("")},
                             {"timestamp", Value(0)}});
  // Three parts joined by line breaks: source ids, JSON values, script. A film without sources
  // begins with a line break.
  std::string text = createLine1() + "\n" + createLine2() + "\n" + mScript->toString();
  auto out = ByteArray::create();
  out->writeBytes(*MergeFileItem::writeBytes(HEADER_ID, Value(Json::encode(header))));
  out->writeBytes(*MergeFileItem::writeBytes(*mId, Value(text)));
  // Clips are written last to first, each under its own id. A clip whose bytes the asset manager
  // does not hold is left out without an error; when the film is loaded again, enqueueScriptAssets
  // can queue it for download.
  for (auto it = mMp3s->rbegin(); it != mMp3s->rend(); ++it) {
    ByteArrayRef sound =
        mAssetsManager ? mAssetsManager->getSoundByteArray(ResUtils::getDubFullName(*it)) : nullptr;
    if (sound) out->writeBytes(*MergeFileItem::writeBytes(*it, Value(sound)));
  }
  return out;
}

void Screenplay::save2Local() {
  // toBytes runs before saveScript is entered, so a film that cannot be written leaves the stored
  // draft as it was.
  LocalScriptServer::instance().saveScript(ConfigInfo::instance()->currentUser, toBytes());
}

// The same two-item layout as toBytes, with the image in place of the film text under the film id
// and no URL in the header.
ByteArrayRef Screenplay::previewBytes(const std::string& id, const ByteArray& image) {
  Value header = Value::map({{"id", Value(id)}, {"token", Value("")}, {"timestamp", Value(0)}});
  auto out = ByteArray::create();
  out->writeBytes(*MergeFileItem::writeBytes(HEADER_ID, Value(Json::encode(header))));
  out->writeBytes(*MergeFileItem::writeBytes(id, Value(std::make_shared<ByteArray>(image.vector()))));
  return out;
}

// ---- Reading -------------------------------------------------------------

void Screenplay::readHeader(const MergeFileItem& item, bool local) {
  // A header that is not a JSON object fails the whole read, for a download too, although a
  // download uses none of its fields.
  Value header;
  try {
    header = Json::decode(contentText(item));
  } catch (const std::exception& e) {
    throw ScreenplayFormatError(std::string("the header item is not JSON: ") + e.what());
  }
  if (!header.isMap()) throw ScreenplayFormatError("the header item is not a JSON object");
  // A download keeps the id and URL it was asked for.
  if (!local) return;
  // A refused or absent id leaves mId as it was, while the URL is taken in either case.
  Text id = JsonField::text(header.get("id"));
  if (id && ResUtils::isMaterialId(*id))
    mId = id;
  else if (id)
    logger.warn("refused film id in the header item", *id);
  mUrl = JsonField::text(header.get("url"));
}

void Screenplay::readBytes(const MergeFileItem& item, bool local) {
  // A download has DOWNLOAD_PREFIX_LENGTH bytes before its text, a draft has none. Content exactly
  // as long as the prefix holds no text and is refused like an empty item.
  const size_t skip = local ? 0 : DOWNLOAD_PREFIX_LENGTH;
  if (item.isEmpty() || item.content->length() <= skip)
    throw ScreenplayFormatError("the script item has no content");
  // toBytes stores the film text under the film id, so in a draft the item's id is the film's id.
  // A download keeps the id it was requested with.
  if (local) {
    if (!ResUtils::isMaterialId(item.id)) throw ScreenplayFormatError("the film id is not a material id");
    mId = item.id;
  }
  // Parsing is finished before anything is applied, so a text that makes it throw leaves the stage
  // values and source list unchanged. A draft's mId has been set by then.
  ScreenplayText text = ScreenplayText::parse(contentText(item, skip));
  applyText(text);
}

// Refused ids are only logged and the film still loads. Sources are added to the existing list,
// one call per facing, so a bundle with facings 1 and 3 is added twice under the same id. A text
// without a values part leaves the stage, length, dub and sounds as they were.
void Screenplay::applyText(const ScreenplayText& text) {
  for (const std::string& id : text.refused) logger.warn("refused material id in the film text", id);
  if (!mSourceList) mSourceList = std::make_shared<SourceList>();
  for (const std::string& id : text.actions) mSourceList->addAction(id);
  for (const auto& [id, facings] : text.bundles)
    for (int f : facings) mSourceList->addBundle(id, f);
  if (text.hasValues) {
    mStageWidth = text.stageWidth;
    mStageHeight = text.stageHeight;
    mStagePixel = text.stagePixel;
    mVersion = text.version;
    mTotalTime = text.duration;
    mDub = text.dub;
    mBgMusic = text.bgMusic;
    mSounds = text.sounds;
  }
  // Only the text is kept here. toBytes writes mScript, which has to be set separately before the
  // film can be saved.
  mScriptContent = text.body;
}

// Hands materials carried inside the film to the asset manager, which the queueing steps ask
// before they fetch anything. Names are built from the id, so it is checked before any use.
void Screenplay::readRecord(const MergeFileItem& item, const std::string& type) {
  if (!mAssetsManager) return;
  if (!ResUtils::isMaterialId(item.id)) {
    logger.warn("refused material id of a film item", item.id);
    return;
  }
  try {
    if (type == "A0") {
      if (item.isEmpty()) return;
      // The bytes are copied because the block they come from is disposed once it has been read.
      mAssetsManager->addSoundByteArray(ResUtils::getDubFullName(item.id),
                                        std::make_shared<ByteArray>(item.content->vector()));
    } else if (type == "93") {
      auto record = std::make_shared<AnimInfo>();
      // An action item without content still registers a record that holds just its id.
      if (!item.isEmpty()) record->copyJSON(Json::decode(contentText(item)));
      // Set after copyJSON so that the item's id wins over one inside the JSON; the record is
      // looked up by this id.
      record->id = item.id;
      mAssetsManager->addAnimInfo(item.id, record);
    } else {
      auto record = std::make_shared<BundleInfo>();
      record->copyJSON(Json::decode(contentText(item)));
      record->id = item.id;
      mAssetsManager->addBundleInfo(item.id, record);
    }
  } catch (const std::exception& e) {
    // A damaged record is skipped; the loader fetches the material instead.
    logger.error(9000, "Could not read the film item '" + item.id + "': " + e.what());
  }
}

// Items are handled in the order the block lists them, and unknown types are passed over. A
// damaged material is skipped in readRecord, but a bad header or script throws and ends the read,
// and whatever earlier items have set stays.
void Screenplay::readBlock(MergeFileBlock& block, bool local) {
  bool script = false;
  for (const std::string& fileId : block.listFileIds()) {
    MergeFileItemRef item = block.getFileBlock(fileId);
    if (!item || !item->type) continue;
    const std::string& type = *item->type;
    if (type == HEADER_ID) {
      readHeader(*item, local);
    } else if (type == "90") {
      readBytes(*item, local);
      script = true;
    } else if (type == "20" || type == "21" || type == "22" || type == "23" || type == "93" || type == "A0") {
      readRecord(*item, type);
    }
  }
  // The script item is the one required part; a film without a header item is accepted.
  if (!script) throw ScreenplayFormatError("the film holds no script item");
}

// Reads at once and reports failure as false instead of throwing. It queues no materials and calls
// no load callback.
bool Screenplay::readContainer(const ByteArray& bytes, bool local) {
  try {
    MergeFileBlockRef block;
    if (local) {
      ByteArray copy(bytes.vector());
      block = std::make_shared<MergeFileBlock>(copy, true);
    } else {
      block = MergeFileBlock::fromCompressed(bytes);
    }
    readBlock(*block, local);
    block->dispose();
    return true;
  } catch (const std::exception& e) {
    logger.warn("film could not be read", e.what());
    return false;
  }
}

// ---- Loading -------------------------------------------------------------

void Screenplay::beginLoad(ResultFn onComplete) {
  // Makes the tickets of an earlier load stale. Its callback is replaced on the lines below and is
  // not called any more.
  mLoads.drop();
  mLoadFinished = false;
  mOnLoadComplete = std::move(onComplete);
}

void Screenplay::finishLoad(int code) {
  // The first result wins. If a queue reports completion and then throws, the error that follows
  // changes nothing.
  if (mLoadFinished) return;
  mLoadFinished = true;
  const auto ticket = mLoads.current();
  // Posted even when a load fails at once, so the callback does not run inside loadRemote or
  // loadLocalData.
  platform::RunLoop::main().post(
      platform::callable_fn<void()>(this, [this, ticket, code] { deliverLoad(ticket, code); }));
}

void Screenplay::deliverLoad(platform::Generation::Ticket ticket, int code) {
  // A load begun between the post and this call has dropped the ticket, so the old result does not
  // reach the new callback.
  if (!mLoads.isCurrent(ticket)) return;
  // Moved out before the call because the callback may begin another load, which assigns
  // mOnLoadComplete while this function is still running.
  ResultFn callback = std::move(mOnLoadComplete);
  mOnLoadComplete.reset();
  if (callback) callback(code);
}

void Screenplay::loadRemote(ResultFn onComplete) {
  beginLoad(std::move(onComplete));
  // Everything the download needs is checked before a request goes out; a disposed document has no
  // id and ends here.
  if (!mId || !ResUtils::isMaterialId(*mId) || !mUrl || mUrl->empty() || !mAssetsManager) {
    logger.warn("film not loaded: no film id or URL to load it from", mId.value_or(""));
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  // Taken after beginLoad, which drops the earlier ticket. Both callbacks below compare it, so a
  // reply to a replaced load changes neither the document nor its result.
  const auto ticket = mLoads.current();
  platform::Callable<void(const MergeFileBlockRef&, bool)> onBlock =
      platform::callable_fn(this, [this, ticket](const MergeFileBlockRef& block, bool local) {
        if (isLoading(ticket)) onLoadScriptBlockComplete(block, local);
      });
  platform::Callable<void(const Value&)> onError =
      platform::callable_fn(this, [this, ticket](const Value& reply) {
        if (isLoading(ticket)) onLoadRemoteError(reply);
      });
  ScriptLoadHelper(mAssetsManager)
      .load(
          *mUrl, *mId, mHeader,
          [onBlock](const MergeFileBlockRef& block, bool local) { onBlock(block, local); },
          [onError](const Value& reply) { onError(reply); });
}

void Screenplay::onLoadRemoteError(const Value& reply) {
  logger.warn("film download failed", reply.get("errId").toString(), reply.get("errMsg").toString());
  finishLoad(PlayerResult::NET_ERROR);
}

void Screenplay::loadLocalData(ResultFn onComplete) {
  beginLoad(std::move(onComplete));
  const Text& user = ConfigInfo::instance()->currentUser;
  ByteArrayRef draft;
  // An unreadable draft is logged and leaves the pointer empty, so it ends like a missing one,
  // with NET_ERROR.
  try {
    draft = LocalScriptServer::instance().getScript(user);
  } catch (const std::exception& e) {
    logger.warn("unreadable draft", e.what());
  }
  if (!draft || !mAssetsManager) {
    logger.warn("no draft to load for the user", LocalScriptServer::instance().checkUser(user));
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  MergeFileBlockRef block;
  try {
    ByteArray copy(draft->vector());
    block = std::make_shared<MergeFileBlock>(copy, true);
  } catch (const std::exception& e) {
    logger.warn("draft could not be opened", e.what());
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  // From here a draft takes the same path as a download, including the fetch of materials it does
  // not carry.
  onLoadScriptBlockComplete(block, true);
}

// The meeting point of drafts and downloads. The block is disposed whether or not reading
// succeeds; that can come before the materials are queued because the queueing uses only the
// document's own lists.
void Screenplay::onLoadScriptBlockComplete(const MergeFileBlockRef& block, bool local) {
  if (!block) {
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  try {
    readBlock(*block, local);
  } catch (const std::exception& e) {
    logger.warn("film could not be read", e.what());
    block->dispose();
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  block->dispose();
  enqueueScript();
}

// The domain is given for voice-overs, which belong to one film, and left out for other materials.
// Callers make sure that the asset manager is there.
void Screenplay::enqueueMaterial(const std::string& name, const std::string& url, const std::string& domain) {
  Value entry = Value::map({{"name", Value(name)}, {"url", Value(url)}});
  if (!domain.empty()) entry.set("domain", Value(domain));
  mAssetsManager->enqueue(entry);
}

void Screenplay::enqueueScript() {
  if (!mAssetsManager || !mSourceList) {
    finishLoad(PlayerResult::NET_ERROR);
    return;
  }
  // First pass: only records are queued, and only those the asset manager does not hold yet,
  // including ones the film brought along. An id beginning with "20" and without a record is
  // queued as that id plus ".b"; ids of other types are passed over.
  for (const std::string& id : mSourceList->getSources()) {
    if (!ResUtils::isMaterialId(id)) continue;
    bool queue = (isBundleId(id) && !mAssetsManager->getBundleInfo(id)) ||
                 (isActionId(id) && !mAssetsManager->getAnimInfo(id));
    if (queue) enqueueMaterial(id + ".b", ResUtils::materialBase(id) + "c.z");
  }
  const auto ticket = mLoads.current();
  // The second pass starts from the queue's callback, and only while this load is still the
  // current one.
  platform::Callable<void(double)> next = platform::callable_fn(this, [this, ticket](double ratio) {
    if (isLoading(ticket)) enqueueScriptAssets(ratio);
  });
  try {
    mAssetsManager->loadQueue([next](double ratio) { next(ratio); });
  } catch (const std::exception& e) {
    logger.error(9000, std::string("materials could not be loaded: ") + e.what());
    finishLoad(PlayerResult::NET_ERROR);
  }
}

void Screenplay::enqueueScriptAssets(double ratio) {
  // The queue also reports progress: 0.5 returns here, and only a ratio of 1 moves the load on.
  if (ratio < 1 || !mAssetsManager || !mSourceList) return;
  for (const std::string& id : mSourceList->getSources()) {
    // Ids without a bundle entry in the source list have no atlas to fetch.
    if (!ResUtils::isMaterialId(id) || !mSourceList->getBundleVo(id)) continue;
    for (int facing : mSourceList->getBundleFaces(id)) {
      // Each facing has an atlas of its own, so a bundle with facings 1 and 3 can add two entries.
      std::string name = BundleLoadHelper::atlasName(id, facing);
      if (!mAssetsManager->getBundleTextureAtlas(name))
        enqueueMaterial(name, BundleLoadHelper::atlasUrl(id, facing));
    }
  }
  // Voice-overs the film carries itself are not fetched again.
  auto queueVoice = [this](const std::string& clip) {
    std::string name = ResUtils::getDubFullName(clip);
    std::string url = ResUtils::getDubUrl(mId.value_or(""), clip);
    if (!url.empty() && !mAssetsManager->getSoundByteArray(name)) enqueueMaterial(name, url, *mId);
  };
  // A dub for the whole film takes the place of the single clips: when it is set, the sound list
  // is not queued.
  if (mDub && !mDub->empty()) {
    queueVoice(*mDub);
  } else if (mSounds.isArray()) {
    // Counts down with an unsigned index: 3 clips are visited as 2, 1, 0, and an empty list ends
    // the loop before any access.
    for (size_t i = mSounds.length(); i-- > 0;) queueVoice(mSounds.at(i).toString());
  }
  // Music is stored under its plain id, not under a name from getDubFullName as the voice-overs
  // are.
  if (mBgMusic && !mBgMusic->empty() && !mAssetsManager->getSoundByteArray(*mBgMusic)) {
    std::string url = ResUtils::getBgMusicUrl(*mBgMusic);
    if (!url.empty()) enqueueMaterial(*mBgMusic, url);
  }
  const auto ticket = mLoads.current();
  platform::Callable<void(double)> done = platform::callable_fn(this, [this, ticket](double r) {
    if (isLoading(ticket)) onLoadSourceListComplete(r);
  });
  try {
    mAssetsManager->loadQueue([done](double r) { done(r); });
  } catch (const std::exception& e) {
    logger.error(9000, std::string("materials could not be loaded: ") + e.what());
    finishLoad(PlayerResult::NET_ERROR);
  }
}

void Screenplay::onLoadSourceListComplete(double ratio) {
  // Lower ratios are progress and leave the load open. A repeated 1 is harmless because finishLoad
  // accepts only the first result.
  if (ratio == 1) finishLoad(PlayerResult::OK);
}

// ---- Uploading -----------------------------------------------------------

void Screenplay::finishUpload(platform::Generation::Ticket ticket, int code) {
  // The ticket is compared when the result is delivered, so an upload started in the meantime does
  // not receive the code of the one it replaced.
  platform::RunLoop::main().post(platform::callable_fn<void()>(this, [this, ticket, code] {
    if (!mUploads.isCurrent(ticket)) return;
    if (mOnUploadResult) mOnUploadResult(code);
  }));
}

void Screenplay::upload(ResultFn onResult) {
  mUploads.drop();
  mOnUploadResult = std::move(onResult);
  // Only a film that still has the default id goes through numbering and the preview. A disposed
  // document has no id, takes the other branch and ends with UPLOAD_SCRIPT_ERROR, because toBytes
  // throws.
  if (mId == DEFAULT_ID) {
    const auto ticket = mUploads.current();
    requestNewID(platform::callable_fn<void(int)>(this, [this, ticket](int code) {
      if (mUploads.isCurrent(ticket)) newIdComplete(code);
    }));
  } else {
    uploadScript();
  }
}

void Screenplay::requestNewID(ResultFn onComplete) {
  const Text& address = ConfigInfo::instance()->createScriptUrl;
  if (!address || address->empty()) {
    logger.warn("no address to number the film at");
    // Posted, so that the caller gets this failure after requestNewID has returned, as it would a
    // reply from the network.
    platform::RunLoop::main().post(
        platform::callable_fn<void()>(this, [onComplete] { onComplete(PlayerResult::NET_ERROR); }));
    return;
  }
  platform::Callable<void(const Value&)> onReply =
      platform::callable_fn(this, [this, onComplete](const Value& reply) {
        if (!reply.isMap() || !idReplyOk(reply)) {
          // No reply, an empty or unreadable one, or a refusal.
          logger.warn("the film could not be numbered", reply.get("errId").toString(),
                      reply.get("errMsg").toString());
          onComplete(PlayerResult::NET_ERROR);
          return;
        }
        Value result = reply.get("result");
        Text id = JsonField::text(result.get("scriptId"));
        Text url = JsonField::text(result.get("scriptUrl"));
        // DEFAULT_ID is refused as an answer because the film would still count as unnumbered. Id
        // and URL are checked together before either is stored, so a bad reply leaves both
        // unchanged and the next upload asks again.
        if (!id || !ResUtils::isMaterialId(*id) || *id == DEFAULT_ID || !url || url->empty()) {
          logger.warn("the numbering reply names no film id and URL");
          onComplete(PlayerResult::NET_ERROR);
          return;
        }
        mId = id;
        mUrl = url;
        onComplete(PlayerResult::OK);
      });
  NetworkManager::instance().loadUrlRequestHeaders(
      *address, mHeader, nullptr, [onReply](const Value& reply) { onReply(reply); }, false);
}

// Runs only after numbering. A cover that is missing or cannot be read does not hold the film up
// and the script goes out directly, but a cover that exists must be stored first: without an
// address for it, or when it is refused, the upload ends before the script is sent.
void Screenplay::newIdComplete(int code) {
  const auto ticket = mUploads.current();
  if (code != PlayerResult::OK) {
    finishUpload(ticket, code);
    return;
  }
  const Text& user = ConfigInfo::instance()->currentUser;
  ByteArrayRef cover;
  try {
    if (LocalScriptServer::instance().checkCover(user)) cover = LocalScriptServer::instance().getCover(user);
  } catch (const std::exception& e) {
    logger.warn("unreadable preview left out", e.what());
  }
  if (!cover) {
    uploadScript();
    return;
  }
  const Text& address = ConfigInfo::instance()->previewSaveUrl;
  if (!address || address->empty()) {
    logger.warn("no address to send the preview to");
    finishUpload(ticket, PlayerResult::UPLOAD_NET_ERROR);
    return;
  }
  platform::Callable<void(const Value&)> onReply =
      platform::callable_fn(this, [this, ticket](const Value& reply) {
        if (mUploads.isCurrent(ticket)) onUploadPreviewComplete(reply);
      });
  NetworkManager::instance().saveBytes(*address, previewBytes(*mId, *cover), mHeader, nullptr,
                                       [onReply](const Value& reply) { onReply(reply); });
}

void Screenplay::onUploadPreviewComplete(const Value& reply) {
  if (uploadReplyOk(reply)) {
    uploadScript();
    return;
  }
  logger.warn("preview upload failed", reply.get("errId").toString(), reply.get("errMsg").toString());
  finishUpload(mUploads.current(), PlayerResult::UPLOAD_NET_ERROR);
}

// The last step of every upload, and the first for a film that already has an id, whose cover is
// therefore not sent. A film that cannot be written ends with a result code and no request.
void Screenplay::uploadScript() {
  const auto ticket = mUploads.current();
  ByteArrayRef bytes;
  try {
    bytes = toBytes();
  } catch (const std::exception& e) {
    logger.error(PlayerResult::UPLOAD_SCRIPT_ERROR,
                 std::string("the screenplay cannot be written: ") + e.what());
    finishUpload(ticket, PlayerResult::UPLOAD_SCRIPT_ERROR);
    return;
  }
  const Text& address = ConfigInfo::instance()->scriptSaveUrl;
  if (!address || address->empty()) {
    logger.warn("no address to send the screenplay to");
    finishUpload(ticket, PlayerResult::UPLOAD_NET_ERROR);
    return;
  }
  platform::Callable<void(const Value&)> onReply =
      platform::callable_fn(this, [this, ticket](const Value& reply) {
        if (mUploads.isCurrent(ticket)) onUploadComplete(reply);
      });
  NetworkManager::instance().saveBytes(*address, bytes, mHeader, nullptr,
                                       [onReply](const Value& reply) { onReply(reply); });
}

// Three outcomes: a reply that is not a map is a network error, a map with "errId" 0 is success,
// and any other map is a refusal of the script.
void Screenplay::onUploadComplete(const Value& reply) {
  int code;
  if (!reply.isMap()) {
    code = PlayerResult::UPLOAD_NET_ERROR;  // no reply, or one that is not an answer
  } else if (uploadReplyOk(reply)) {
    auto config = ConfigInfo::instance();
    double stamp = reply.get("timestamp").toNumber();
    // A NaN or infinite number has no defined conversion to an integer, so such a timestamp is
    // stored as 0.
    config->serverTimestamp = std::isfinite(stamp) ? static_cast<int64_t>(stamp) : 0;
    // The local time is taken with the same reply as the server's, so the two stamps belong
    // together. The run loop's clock stands in when the ticker has no finite time.
    double now = Ticker::now();
    if (!std::isfinite(now)) now = platform::RunLoop::main().now();
    config->localTimestamp = static_cast<int64_t>(now);
    code = PlayerResult::OK;
  } else {
    logger.warn("the screenplay was refused", reply.get("errId").toString(), reply.get("errMsg").toString());
    code = PlayerResult::UPLOAD_SCRIPT_ERROR;
  }
  // The reply callback has just checked its ticket, so the current one is the ticket of this
  // upload.
  finishUpload(mUploads.current(), code);
}

}  // namespace tarvine
