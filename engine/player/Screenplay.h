#pragma once
// The film document: its id and download URL, stage size and image
// resolution, length, creator version, voice-over and music ids, the list of
// voice clips, the source list (the materials it needs), the play-script body
// and its undo list. It is stored as a merged-file container:
//
//   item "0"        {"id", "url", "token": "", "timestamp": 0}
//   item <film id>  line 1 (source ids), line 2 (JSON values), the body
//                   (ScreenplayText describes the text)
//   items "A0..."   the recorded voice-overs, MP3 bytes
//
// in two forms: the local and upload form, every item's content compressed
// (toBytes); and the download form that the film service serves, the whole
// container one zlib stream with the items stored plain and a 4-byte
// big-endian number in front of the script text.
//
// Loading (loadRemote from the film service, loadLocalData from the user's
// draft) registers the records and voice-overs that the container carries,
// then loads every material of the source list through the asset manager,
// and ends with exactly one outcome: the callback gets 0 (PlayerResult OK)
// once the film and its materials are in, or 10 (NET_ERROR) when the film
// cannot be had: a refused or empty download, no draft, a film id that is
// not a material id, a container that does not open, a header item or line
// 2 that is not a JSON object, no script item or one without content. The
// outcome never arrives inside the call that starts the load. Records of
// other items registered before a failure stay with the asset manager.
//
// A film loaded from the service keeps the id (and URL) it was asked for;
// a draft takes the ids of its container, which must be material ids. The
// upload (upload) numbers a new film at the service first, sends the user's
// stored preview, then the screenplay, and reports one result code.
//
// Made with std::make_shared: the callbacks it hands to the request queue
// and the asset manager are bound weakly to it, and dispose() drops the ones
// still pending.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/model/JsonField.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/player/OperationList.h"
#include "engine/player/SourceList.h"
#include "platform/core/Callable.h"
#include "platform/core/Generation.h"

namespace tarvine {

class ScreenplayText;

class Screenplay : public std::enable_shared_from_this<Screenplay> {
 public:
  using ResultFn = platform::Callable<void(int code)>;

  static constexpr const char* DEFAULT_ID = "900000000000000000000";
  static constexpr const char* VERSION_CREATE = "CORE_0.1";
  static constexpr const char* ID_STAGE = "__STAGE";
  static constexpr const char* ID_CREATE_VERSION = "__C_VERSION";
  static constexpr const char* ID_DURATION = "__DURATION";
  static constexpr const char* ID_SOUNDS = "__SOUNDS";
  static constexpr const char* ID_DUB = "__SOUND_DUB";
  static constexpr const char* ID_BG_MUSIC = "__BG_MUSIC";
  static constexpr const char* HEADER_ID = "0";
  // The length of the number in front of the script text in the download form.
  static constexpr size_t DOWNLOAD_PREFIX_LENGTH = 4;

  // An empty id gives DEFAULT_ID. header: the request header fields of the
  // film service (a map; the application puts the login token under
  // "X-TOKEN-ID").
  Screenplay(const Text& id, const Text& url, platform::Value header, AssetManagerRef assetManager);
  ~Screenplay();
  Screenplay(const Screenplay&) = delete;
  Screenplay& operator=(const Screenplay&) = delete;

  // Drops id, URL, header, asset manager and both callbacks, the script
  // buffer, the MP3 list and the source list, and empties the undo list.
  void dispose();
  bool isEdited() const { return mEdited; }
  void edited() { mEdited = true; }
  // Disposes the source list and puts a new empty one in its place.
  void clearSourceList();
  const std::shared_ptr<SourceList>& sourceList() const { return mSourceList; }
  const Text& id() const { return mId; }
  const Text& url() const { return mUrl; }
  const platform::Value& header() const { return mHeader; }
  const AssetManagerRef& assetManager() const { return mAssetsManager; }
  // The buffer itself is kept (the editor refills it on every save).
  void setScript(std::shared_ptr<StringBuffer> script) { mScript = std::move(script); }
  // Names of the voice-overs to write as items; none leaves the list unset.
  void setMp3s(std::optional<std::vector<std::string>> names) { mMp3s = std::move(names); }
  double stageWidth() const { return mStageWidth; }
  double stageHeight() const { return mStageHeight; }
  double stagePixel() const { return mStagePixel; }
  double totalTime() const { return mTotalTime; }
  const Text& version() const { return mVersion; }
  // The play-script body as loaded.
  const Text& content() const { return mScriptContent; }
  void changeDub(const Text& id) { mDub = id; }
  const Text& dub() const { return mDub; }
  const Text& bgMusic() const { return mBgMusic; }
  void changeBgMusic(const Text& id) { mBgMusic = id; }
  void changeTotalTime(double t) { mTotalTime = t; }
  // The voice clip ids: a non-empty array, or null.
  const platform::Value& sounds() const { return mSounds; }
  // The undo list of this document.
  OperationList& operations() { return mOperations; }
  const OperationList& operations() const { return mOperations; }

  // A new film: stage 854 x 480 at 600, length 0, version "CORE_0.1".
  void create();

  // The container in the local and upload form. Throws std::invalid_argument
  // when the stage values or the length are not numbers (nothing is
  // written), and std::logic_error when the script or the MP3 list is not set
  // or the document was disposed.
  platform::ByteArrayRef toBytes() const;
  // The ids of the source list joined by ",".
  std::string createLine1() const;
  // The JSON object of line 2.
  std::string createLine2() const;
  // Stores toBytes() as the current user's draft (LocalScriptServer).
  void save2Local();

  void loadLocalData(ResultFn onComplete);
  void loadRemote(ResultFn onComplete);
  void onLoadRemoteError(const platform::Value& reply);
  void onLoadScriptBlockComplete(const MergeFileBlockRef& block, bool local);
  void enqueueScript();
  void enqueueScriptAssets(double ratio);
  void onLoadSourceListComplete(double ratio);

  // Reads the items of an opened container (local: the draft; else a
  // download): the header, the script item, records and voice-overs,
  // without loading anything. Throws ScreenplayFormatError (or the
  // container's own errors) on what cannot be read.
  void readBlock(MergeFileBlock& block, bool local);
  // Reads one script item (for a download the first 4 bytes are skipped).
  void readBytes(const MergeFileItem& item, bool local);
  // Opens container bytes in the local form (local) or the download form and
  // reads them as readBlock does; false when they cannot be read. A plain
  // entry for outside bytes.
  bool readContainer(const platform::ByteArray& bytes, bool local);

  // Upload: reports one of 0, 10 (numbering failed), 1002 (the preview
  // failed, or no reply to the screenplay), 1003 (the screenplay was refused
  // or cannot be written).
  void upload(ResultFn onResult);
  // Asks the film service for an id and URL; onComplete gets 0 or 10.
  void requestNewID(ResultFn onComplete);
  void newIdComplete(int code);
  void onUploadPreviewComplete(const platform::Value& reply);
  void uploadScript();
  void onUploadComplete(const platform::Value& reply);

  // The preview container sent with a new film: item "0" {"id", "token",
  // "timestamp"} and an item named by the film id holding the image.
  static platform::ByteArrayRef previewBytes(const std::string& id, const platform::ByteArray& image);

 private:
  void beginLoad(ResultFn onComplete);
  // Ends the current load with code (once), delivered on the next turn.
  void finishLoad(int code);
  void deliverLoad(platform::Generation::Ticket ticket, int code);
  void finishUpload(platform::Generation::Ticket ticket, int code);
  void readHeader(const MergeFileItem& item, bool local);
  void readRecord(const MergeFileItem& item, const std::string& type);
  void applyText(const ScreenplayText& text);
  bool isLoading(platform::Generation::Ticket ticket) const { return mLoads.isCurrent(ticket) && !mLoadFinished; }
  void enqueueMaterial(const std::string& name, const std::string& url, const std::string& domain = {});

  Text mId;
  Text mUrl;
  platform::Value mHeader;
  AssetManagerRef mAssetsManager;
  std::shared_ptr<SourceList> mSourceList = std::make_shared<SourceList>();
  double mStageWidth;
  double mStageHeight;
  double mStagePixel;
  double mTotalTime;
  Text mVersion;
  Text mDub;
  Text mBgMusic;
  platform::Value mSounds = platform::Value(nullptr);
  ResultFn mOnUploadResult;
  ResultFn mOnLoadComplete;
  Text mScriptContent;
  std::shared_ptr<StringBuffer> mScript;
  std::optional<std::vector<std::string>> mMp3s;
  bool mEdited = false;
  OperationList mOperations;

  platform::Generation mLoads;
  bool mLoadFinished = true;
  platform::Generation mUploads;
  Logger logger;
};

using ScreenplayRef = std::shared_ptr<Screenplay>;

}  // namespace tarvine
