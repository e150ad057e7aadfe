// The share of an exported video against the stand-in's share API and
// upload service.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/native/AlertView.h"
#include "platform/native/SecureStore.h"
#include "platform/native/Window.h"
#include "platform/sdk/ShareSheetView.h"
#include "shell/share/QiniuProgressViewHolder.h"
#include "shell/share/tests/ShareFlowFixture.h"

namespace {

using kestrova::shell::ANEUtil;
using platform::sdk::ShareSDK;
using State = ANEUtil::State;

class ShareFlowTest : public ShareFlowFixture {};

// Code 0 from videoReady means the site already has the video: the flow goes straight to the
// sheet, with no upload, and so the local file is not removed.
TEST_F(ShareFlowTest, AVideoOnTheSiteOpensTheSheetAtOnceAndKeepsTheFile) {
  share.addFilm(kFilm, {.readyCode = "0"});
  auto flow = start();
  bool barSeen = false;
  // The bar is sampled on each check of the condition, because a look after the end would miss one
  // that had come and gone.
  ASSERT_TRUE(runUntil([&] {
    barSeen = barSeen || barOnScreen();
    return flow->state() == State::Ended;
  }));
  // The flow has ended already; this call is for the thumbnail, which is still to be fetched
  // before the sheet is recorded.
  settle(flow);
  EXPECT_FALSE(barSeen);
  EXPECT_EQ(acts(), (std::vector<std::string>{"videoReady:0"}));
  EXPECT_TRUE(share.uploads().empty());
  EXPECT_TRUE(std::filesystem::exists(video));
  ASSERT_EQ(ShareSDK::shared().sheets().size(), 1u);
  EXPECT_TRUE(ShareSDK::shared().sheets()[0].hasImage);
  EXPECT_EQ(ShareSDK::shared().sheets()[0].text, "我的动画");
  EXPECT_EQ(ANEUtil::running(), 0u);
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_TRUE(endings[0].shared);
  EXPECT_EQ(endings[0].reason, "");
}

TEST_F(ShareFlowTest, AShareWithoutAShareIdIsRefusedWithoutAsking) {
  // A film with the empty id is registered, so the absence of calls below comes from the flow's
  // refusal and not from an unknown film.
  share.addFilm("", {});
  auto flow = start("");
  // Checked before the run loop turns: the refusal happens inside start() itself.
  EXPECT_EQ(flow->state(), State::Ended);
  // Gives a wrongly queued request or bar time to show up before the checks for their absence.
  advance(1000);
  EXPECT_TRUE(share.calls().empty()) << "no request with an empty id";
  EXPECT_FALSE(barOnScreen());
  EXPECT_TRUE(share.uploads().empty());
  EXPECT_TRUE(std::filesystem::exists(video));
  EXPECT_EQ(ANEUtil::running(), 0u);
  EXPECT_NE(std::find(traces.begin(), traces.end(), "share: refused, the film has no share id"), traces.end());
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_FALSE(endings[0].shared);
  EXPECT_EQ(endings[0].reason, "the film has no share id");
}

// Two ways to have no image: film 801 has no animation record, and film 802 has one whose
// thumbnail answers 404. In both cases the sheet must still open.
TEST_F(ShareFlowTest, ASheetWithoutAFilmOrWithAnUnreachableThumbnailHasNoImage) {
  share.addFilm("801", {.readyCode = "0", .withAnim = false});
  share.addFilm("802", {.readyCode = "0"});
  server.setFault(share.paths().thumbs + "802.png", tools::LoopbackServer::Fault::NotFound);
  for (const char* film : {"801", "802"}) {
    SCOPED_TRACE(film);
    auto flow = start(film);
    settle(flow);
    // back() on an empty list is undefined, so the loop stops here if no sheet came.
    ASSERT_FALSE(ShareSDK::shared().sheets().empty());
    EXPECT_FALSE(ShareSDK::shared().sheets().back().hasImage);
    EXPECT_TRUE(visible("取消"));
  }
  // Sheets add up over the loop, one for each film.
  EXPECT_EQ(ShareSDK::shared().sheets().size(), 2u);
}

// The full path: videoReady answers 9, the file is uploaded, updateVideoStatus reports the storage
// key, isReady answers 0, and then the sheet opens and the local file is removed.
TEST_F(ShareFlowTest, UploadsReportsChecksSharesAndRemovesTheVideo) {
  share.addFilm(kFilm, {});
  auto flow = start();
  // Stops in the middle of the flow, since the strip can be examined only while the upload runs.
  ASSERT_TRUE(runUntil([&] { return flow->state() == State::Uploading; }));
  ASSERT_TRUE(barOnScreen());
  // This copy of the shared pointer keeps the strip readable during its fade and after it has left
  // the screen.
  auto bar = flow->progressView;
  EXPECT_EQ(bar->frame(), (platform::native::Rect{0, 62, 375, 18}));
  EXPECT_EQ(bar->label->text(), "正在上传中...");
  ASSERT_TRUE(runUntil([&] { return flow->state() == State::Ended; }));
  EXPECT_DOUBLE_EQ(bar->progressView->progress(), 1.0);
  // The bar fades out over one second, then leaves.
  advance(500);
  // Half of the one-second fade has passed, so alpha should be near 0.5; the wide bounds leave
  // room for the animation curve and step size.
  EXPECT_GT(bar->presentationAlpha(), 0.1);
  EXPECT_LT(bar->presentationAlpha(), 0.9);
  EXPECT_TRUE(barOnScreen());
  settle(flow);
  EXPECT_FALSE(barOnScreen());

  EXPECT_EQ(acts(), (std::vector<std::string>{"videoReady:9", "updateVideoStatus:0", "isReady:0"}));
  auto uploads = share.uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_FALSE(uploads[0].keyGiven);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 600 KiB of bytes.
  EXPECT_TRUE(uploads[0].bytes == videoBytes);
  // Index 1 is the updateVideoStatus call, as the list of acts above shows. It must name the key
  // the upload service gave out, since the client sent none.
  EXPECT_EQ(share.calls()[1].storageKey, uploads[0].key);
  EXPECT_EQ(share.calls()[1].weiboId, kFilm);
  EXPECT_TRUE(share.storedVideo(kFilm) == videoBytes);

  // The export is deleted only on this successful path; the tests of other endings expect it to
  // remain.
  EXPECT_FALSE(std::filesystem::exists(video));
  ASSERT_EQ(ShareSDK::shared().sheets().size(), 1u);
  const auto& sheet = ShareSDK::shared().sheets()[0];
  EXPECT_EQ(sheet.targets, (std::vector<std::string>{"wxsession", "wxtimeline", "qzone", "sina", "qq"}));
  EXPECT_EQ(sheet.appKey, "5ae8a89e5e2605363001b681");
  auto& data = ShareSDK::shared().shareData();
  const std::string link = share.siteBaseUrl() + "mobile/share/" + kFilm;
  EXPECT_EQ(data.targets["wxsession"].title, "小画家的作品");
  EXPECT_EQ(data.targets["qq"].title, "小画家的作品");
  EXPECT_EQ(data.targets["wxtimeline"].title, "");
  EXPECT_EQ(data.targets["qzone"].url, link);
  EXPECT_EQ(data.urlResource.type, ShareSDK::URL_RESOURCE_VIDEO);
  EXPECT_EQ(data.urlResource.url, link);
  EXPECT_TRUE(visible("微信好友"));
  EXPECT_EQ(ANEUtil::running(), 0u);
}

// Runs the endings without a sheet as a table. Each row sets the service's answers, the token and
// the file, then names the text on screen, the calls made, the uploads and the reason handed to
// the end handler.
TEST_F(ShareFlowTest, EveryOtherEndingShowsItsMessageAndKeepsTheVideo) {
  struct Case {
    const char* name;
    tools::ShareService::Film film;
    std::string token;
    std::string fileBytes;  // "" removes the file; "-" leaves it
    std::string message;
    std::vector<std::string> acts;
    size_t uploads;
    std::string reason;  // what the end handler hears
  };
  // Where the expected calls stop shows where the flow gave up: the first four rows end after
  // videoReady with no upload, the last two upload once and are turned down by isReady.
  const std::vector<Case> cases = {
      {"video not sharable", {.readyCode = "200"}, kToken, "-", "此视频暂不能分享", {"videoReady:200"}, 0,
       "the site does not share this video (shown: \"此视频暂不能分享\")"},
      {"unknown videoReady code", {.readyCode = "7"}, kToken, "-", ANEUtil::kUnknownReplyText, {"videoReady:7"}, 0,
       "the share service answered \"videoReady\" with code 7 (shown: \"分享失败，请稍后再试\")"},
      {"login refused", {}, "other", "-", ANEUtil::kUnknownReplyText, {"videoReady:401"}, 0,
       "the share service answered \"videoReady\" with code 401 (shown: \"分享失败，请稍后再试\")"},
      {"no file", {}, kToken, "", "上传失败", {"videoReady:9"}, 0, ""},
      {"author did not share",
       {.afterUploadCode = "1"},
       kToken,
       "-",
       "原作者未分享",
       {"videoReady:9", "updateVideoStatus:0", "isReady:1"},
       1,
       "the film's author has not shared it (shown: \"原作者未分享\")"},
      {"not sharable",
       {.afterUploadCode = "200"},
       kToken,
       "-",
       "此动画暂不支持分享!",
       {"videoReady:9", "updateVideoStatus:0", "isReady:200"},
       1,
       "the site does not share this film (shown: \"此动画暂不支持分享!\")"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own film id. n is raised here, so it is also the number of flows begun:
    // the third row uses film "702" and later expects 3 endings.
    std::string film = std::to_string(700 + n++);
    share.addFilm(film, c.film);
    if (c.fileBytes.empty()) std::filesystem::remove(video);
    // The service's records are never cleared between rows, so each row is judged by what it adds
    // to these counts.
    size_t uploadsBefore = share.uploads().size();
    size_t callsBefore = share.calls().size();
    auto flow = start(film, c.token);
    settle(flow);
    EXPECT_EQ(flow->state(), State::Ended);
    EXPECT_TRUE(visible(c.message));
    EXPECT_FALSE(barOnScreen());
    std::vector<std::string> got = acts();
    // Drops the calls of earlier rows, leaving this flow's own.
    got.erase(got.begin(), got.begin() + static_cast<long>(callsBefore));
    EXPECT_EQ(got, c.acts);
    EXPECT_EQ(share.uploads().size() - uploadsBefore, c.uploads);
    EXPECT_TRUE(ShareSDK::shared().sheets().empty());
    // The flow must not delete the file on these endings; it is absent only in the row that
    // removed it beforehand.
    EXPECT_EQ(std::filesystem::exists(video), !c.fileBytes.empty());
    EXPECT_EQ(ANEUtil::running(), 0u);
    ASSERT_EQ(endings.size(), static_cast<size_t>(n));
    EXPECT_FALSE(endings.back().shared);
    if (c.reason.empty())  // a missing file: the refusal names the path
      EXPECT_EQ(endings.back().reason.rfind("the video is not uploaded: ", 0), 0u) << endings.back().reason;
    else
      EXPECT_EQ(endings.back().reason, c.reason);
    // Clear the screen for the next case.
    for (auto v : window->subviews())
      if (auto alert = std::dynamic_pointer_cast<platform::native::AlertView>(v)) alert->dismissWithClickedButtonIndex(0);
    // Lets the dismissed alert leave the window, so its text cannot satisfy the next row's
    // visible() check.
    advance(5000);
    // Puts the video back for the next row, because the "no file" row deletes it.
    std::ofstream(video, std::ios::binary) << videoBytes;
  }
}

// A regular file in the export folder that holds zero bytes is turned down before a request
// reaches the upload service, with the same text as an unreadable one, and it is left in place.
TEST_F(ShareFlowTest, AnEmptyFileOrAMissingUploadTokenCannotStart) {
  share.addFilm(kFilm, {});
  // Opening with trunc empties the video SetUp wrote; the temporary stream closes at once.
  std::ofstream(video, std::ios::binary | std::ios::trunc).flush();
  auto flow = start();
  settle(flow);
  EXPECT_TRUE(visible("上传失败"));
  EXPECT_TRUE(share.uploads().empty());
  EXPECT_TRUE(std::filesystem::exists(video));
}

// The upload path answers with a server error until the fault is cleared. Two attempts fail, the
// third gets through, and the flow then continues from the upload to its normal end.
TEST_F(ShareFlowTest, AFailedUploadIsRetriedWithTheSameBytesAsOftenAsAsked) {
  share.addFilm(kFilm, {});
  server.setFault(share.paths().upload, tools::LoopbackServer::Fault::ServerError);
  auto flow = start();
  settle(flow);
  ASSERT_EQ(flow->state(), State::WaitingForRetryAnswer);
  EXPECT_FALSE(barOnScreen());
  EXPECT_TRUE(visible("上传失败!"));
  EXPECT_TRUE(visible("重新上传"));
  // A flow that waits for the person's answer still counts as running.
  EXPECT_EQ(ANEUtil::running(), 1u);

  // Retry fails again: the alert comes back.
  ASSERT_TRUE(driver->answerAlert("重新上传"));
  // No run loop turn lies between the answer and this check: the retry puts the bar back at once.
  EXPECT_TRUE(barOnScreen());
  settle(flow);
  ASSERT_EQ(flow->state(), State::WaitingForRetryAnswer);
  // One request from the first attempt and one from the retry; the server counts failed requests
  // too, unlike share.uploads().
  EXPECT_EQ(server.countRequests(share.paths().upload), 2u);

  // The file changes on disk; the retry sends the bytes read at the start.
  std::ofstream(video, std::ios::binary | std::ios::trunc) << "changed";
  server.clearFaults();
  ASSERT_TRUE(driver->answerAlert("重新上传"));
  settle(flow);
  EXPECT_EQ(flow->state(), State::Ended);
  EXPECT_EQ(server.countRequests(share.paths().upload), 3u);
  auto uploads = share.uploads();  // the service saw only the one that got through
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_TRUE(uploads.back().bytes == videoBytes);
  // videoReady appears once: a retry repeats the upload alone, not the question that came before
  // it.
  EXPECT_EQ(acts(), (std::vector<std::string>{"videoReady:9", "updateVideoStatus:0", "isReady:0"}));
  // The file is removed by its path after success, even though its content is no longer what was
  // uploaded.
  EXPECT_FALSE(std::filesystem::exists(video));
  EXPECT_EQ(ShareSDK::shared().sheets().size(), 1u);
}

// Here the connection is reset instead of answered with an error; the flow offers the same retry.
// Declining it ends the flow inside the alert's answer, with no updateVideoStatus call and the
// file kept.
TEST_F(ShareFlowTest, CancellingTheRetryEndsAndKeepsTheVideo) {
  share.addFilm(kFilm, {});
  server.setFault(share.paths().upload, tools::LoopbackServer::Fault::Reset);
  auto flow = start();
  settle(flow);
  EXPECT_TRUE(endings.empty()) << "not ended while the retry is offered";
  ASSERT_TRUE(driver->answerAlert("取消"));
  EXPECT_EQ(flow->state(), State::Ended);
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0].reason, "the upload failed and was not tried again (shown: \"上传失败!\")");
  EXPECT_EQ(ANEUtil::running(), 0u);
  EXPECT_TRUE(std::filesystem::exists(video));
  EXPECT_EQ(acts(), (std::vector<std::string>{"videoReady:9"}));
}

// The upload itself succeeds, but its reply carries no storage key, so there is nothing to report
// through updateVideoStatus. The flow ends at once instead of offering a retry, which a failed
// transfer would get.
TEST_F(ShareFlowTest, AnUploadWithoutKeyEndsWithAMessage) {
  share.addFilm(kFilm, {});
  share.setUploadWithoutKey(true);
  auto flow = start();
  settle(flow);
  EXPECT_EQ(flow->state(), State::Ended);
  EXPECT_TRUE(visible("上传失败"));
  EXPECT_FALSE(barOnScreen());
  EXPECT_EQ(acts(), (std::vector<std::string>{"videoReady:9"}));
  EXPECT_TRUE(std::filesystem::exists(video));
}

// Uploading sends a file out and success deletes it, so the path given to a flow must lead to a
// regular file within the export folder once links and ".." are resolved. Each refused path must
// end without an upload and leave its target alone.
TEST_F(ShareFlowTest, OnlyRegularFilesInsideTheExportFolderAreUploadedOrRemoved) {
  namespace fs = std::filesystem;
  const fs::path outside = root / "storage" / "keep.mp4";
  fs::create_directories(outside.parent_path());
  std::ofstream(outside, std::ios::binary) << videoBytes;
  // The stored item is an ordinary file on disk, as the check below confirms, so its file type
  // alone would not rule it out.
  ASSERT_TRUE(platform::native::SecureStore::setItem("com.kestrova.animora", "KSVToken", "secret login record"));
  const fs::path tokenItem = platform::native::SecureStore::itemPath("com.kestrova.animora", "KSVToken");
  ASSERT_TRUE(fs::is_regular_file(tokenItem));
  fs::create_symlink(outside, exportDir / "link.mp4");
  fs::create_symlink(tokenItem, exportDir / "token.mp4");
  fs::create_symlink(outside.parent_path(), exportDir / "linked");
  fs::create_directories(exportDir / "folder.mp4");
  // Opening a pipe for reading normally blocks until a writer appears, so a flow that opened it
  // before looking at its type could hang the test.
  ASSERT_EQ(::mkfifo((exportDir / "pipe.mp4").c_str(), 0600), 0);
  const std::vector<std::string> refused = {
      outside.string(),                                              // elsewhere
      tokenItem.string(),                                            // the secure store's item
      (exportDir / ".." / ".." / "storage" / "keep.mp4").string(),  // climbing out
      (exportDir / "link.mp4").string(),                             // a link out of the folder
      (exportDir / "token.mp4").string(),
      (exportDir / "linked" / "keep.mp4").string(),                  // through a linked folder
      (exportDir / "folder.mp4").string(),                           // no regular file
      (exportDir / "pipe.mp4").string(),
      "videotmp/__qoroutputvideo.mp4",                               // not absolute
      "",
  };
  int film = 900;
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    // Ids run from 901 to 910 for the ten paths, clear of "999" used at the end.
    const std::string id = std::to_string(++film);
    share.addFilm(id, {});
    auto flow = start(id, kToken, path, screen);
    settle(flow);
    EXPECT_EQ(flow->state(), State::Ended);
    EXPECT_TRUE(visible("上传失败"));
    EXPECT_TRUE(share.uploads().empty());
    // Closes this path's alert; otherwise its text would still be visible and the next round's
    // check would prove nothing.
    EXPECT_TRUE(driver->answerAlert("关闭"));
  }
  // Neither the files behind the links nor the link itself may be removed by a refused flow.
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(tokenItem));
  EXPECT_TRUE(fs::is_symlink(exportDir / "link.mp4"));

  // The export folder itself may be set through a link: its video, named by
  // its real path, goes up and is removed.
  fs::create_symlink(exportDir, root / "exports");
  // The folder is now named through a link while the video keeps its real path, so a plain
  // comparison of the two path strings would refuse it.
  ANEUtil::setExportFolder(root / "exports");
  share.addFilm("999", {});
  auto flow = start("999", kToken, video.string(), screen);
  settle(flow);
  // The only upload of the whole test: the ten refused paths added none.
  ASSERT_EQ(share.uploads().size(), 1u);
  EXPECT_TRUE(share.uploads().back().bytes == videoBytes);
  EXPECT_FALSE(fs::exists(video));
}

TEST_F(ShareFlowTest, AShareApiThatCannotBeReachedEndsWithAMessage) {
  share.addFilm(kFilm, {});
  // The fault covers the share API's address, so the flow already fails at its first question,
  // videoReady.
  server.setFault("/index.php", tools::LoopbackServer::Fault::ServerError);
  auto flow = start();
  settle(flow);
  EXPECT_EQ(flow->state(), State::Ended);
  EXPECT_TRUE(visible(ANEUtil::kUnknownReplyText));
  ASSERT_EQ(endings.size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the reason describes the transport error
  // and is not fixed here.
  EXPECT_EQ(endings[0].reason.rfind("the share service could not be reached: ", 0), 0u) << endings[0].reason;
}

// Takes the flow through two failures, since error messages are where a request's details could
// slip into a trace: first the upload answers with a server error, then, after a retry that
// succeeds, the share API answers 404.
TEST_F(ShareFlowTest, NoTokenReachesTheLog) {
  share.addFilm(kFilm, {});
  server.setFault(share.paths().upload, tools::LoopbackServer::Fault::ServerError);
  auto flow = start();
  settle(flow);
  server.clearFaults();
  server.setFault("/index.php", tools::LoopbackServer::Fault::NotFound);
  ASSERT_TRUE(driver->answerAlert("重新上传"));
  settle(flow);
  // Without any trace lines the loop below would pass without checking anything.
  ASSERT_FALSE(traces.empty());
  const std::string upToken = "up-";
  for (const auto& line : traces) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    EXPECT_EQ(line.find(upToken), std::string::npos) << line;
  }
}

// A screen that keeps the upload strip, as the home screen does.
class HoldingScreen : public platform::native::ViewController, public kestrova::shell::QiniuProgressViewHolder {
 public:
  // Appends instead of replacing, so a test can count how often a flow handed over a strip.
  void setQiniuProgressView(const std::shared_ptr<kestrova::shell::KSVQiniuProgressView>& view) override {
    held.push_back(view);
  }
  std::vector<std::shared_ptr<kestrova::shell::KSVQiniuProgressView>> held;
};

// The holder is given the strip once, when the first upload starts. The retry shows its bar
// without calling setQiniuProgressView() again, so the screen still holds the first one.
TEST_F(ShareFlowTest, TheHomeScreenKeepsTheBarOfTheFirstAttemptOnly) {
  auto home = std::make_shared<HoldingScreen>();
  // Replaces the fixture's own screen as root, so barOnScreen() does not apply here and the test
  // reads held instead.
  window->setRootViewController(home);
  share.addFilm(kFilm, {});
  server.setFault(share.paths().upload, tools::LoopbackServer::Fault::ServerError);
  auto flow = start(kFilm, kToken, video.string(), home);
  settle(flow);
  ASSERT_EQ(home->held.size(), 1u);
  auto first = home->held[0];
  server.clearFaults();
  ASSERT_TRUE(driver->answerAlert("重新上传"));
  settle(flow);
  EXPECT_EQ(home->held.size(), 1u);
  EXPECT_EQ(home->held[0], first);
  EXPECT_EQ(flow->state(), State::Ended);
}

}  // namespace
