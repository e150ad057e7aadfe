#pragma once
// The page side of the stage's page bridge, as the stand-in's pages carry
// it: messages are JSON objects {"method", "arguments", "callBack"} sent as
// Base64 of their UTF-8 text. StageWebViewBridge.doCall records each message
// in window.received and runs the page function it names;
// sendToStage(method, args, callBack) navigates to "about:[SWVData]" +
// Base64; page.answer(v) collects answers in page.answers.

namespace tools {

class StageBridgeScript {
 public:
  // The script's text, to go inside a <script> element.
  static const char* text();
};

}  // namespace tools
