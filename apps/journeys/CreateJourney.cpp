// Creating a film in the window with a real finger: the introduction pages
// leafed through; each store tab and each button of the tool bar opens its
// panel; a theme's scene, a character and its action, a camera move, a
// subtitle typed with the keyboard into the text input and confirmed, a
// voice-over recorded by holding the record button (the host's microphone
// is a steady tone), a prop and music; each step confirmed; the film
// played; saved from the back dialog. Each tap waits for its state to be
// said on after it (a state that was on before the tap goes off first:
// pages glide, input-following states are reset when the finger comes
// down). The introduction, the editor with its tool bar and store, and the
// text input are compared with their pictures.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

const char* kCreate = R"({"userId":"host","token":"t-1","isCreate":true})";

class CreateJourney : public Journey {
 protected:
  // The editor's tool bar: six buttons across the bottom (places along the
  // 375-wide layout, as fromBottom takes them).
  Point tool(int i) const { return fromBottom(375.0 / 6 * (i + 0.5), 27); }
  Point storeTab(int i) const { return at(375.0 / 4 * (i + 0.5), 328); }
  // The record panel fills the store's area; its button lies in the middle.
  Point recordButton() const { return at(187, 480); }
  // The text input's bar lies under the film: its white entry box and the
  // confirm button at its right end.
  Point entryBox() const { return at(160, 237); }
  Point confirmText() const { return at(339, 237); }
  ::testing::AssertionResult confirmStep() { return tapFor(at(282, 290), "step-inserted"); }
};

TEST_P(CreateJourney, EveryPanelEveryMaterialPlayedAndSaved) {
  ASSERT_TRUE(start(dataDir("create", true), {"--microphone", "tone:440", "--send", "editor", kCreate}));
  ASSERT_TRUE(reaches("introduction"));
  EXPECT_TRUE(looksLike("introduction"));
  for (int page = 1; page <= 5; ++page) ASSERT_TRUE(tapFor(at(187, 333), "introduction")) << "page " << page;
  ASSERT_TRUE(tapFor(at(187, 597), "editing"));
  ASSERT_TRUE(reaches("themes"));
  EXPECT_TRUE(looksLike("editor-themes"));

  const char* panels[] = {"themes", "characters", "props", "scenes"};
  for (int i : {1, 2, 3, 0}) ASSERT_TRUE(tapFor(storeTab(i), panels[i]));
  ASSERT_TRUE(tapFor(at(65, 405), "theme-contents"));
  ASSERT_TRUE(tapFor(at(65, 440), "edited")) << "the theme's scene";
  ASSERT_TRUE(confirmStep());

  ASSERT_TRUE(tapFor(storeTab(1), "characters"));
  ASSERT_TRUE(tapFor(at(50, 440), "edited")) << "a character";
  ASSERT_TRUE(tapFor(tool(1), "actions"));
  ASSERT_TRUE(tapFor(at(50, 438), "edited")) << "an action";
  ASSERT_TRUE(confirmStep());

  ASSERT_TRUE(tapFor(tool(2), "camera-moves"));
  ASSERT_TRUE(tapFor(at(50, 435), "edited")) << "a camera move";

  // The subtitle: typed into the input, confirmed, on the film. (The step
  // tools that the last confirm raised have gone again.)
  ASSERT_TRUE(reaches("step-panel", false));
  ASSERT_TRUE(tapFor(tool(3), "text-input"));
  EXPECT_TRUE(looksLike("text-input"));
  tap(entryBox());
  type("hello");
  ASSERT_TRUE(reaches("subtitle")) << "the typed line shows on the film";
  ASSERT_TRUE(tapFor(confirmText(), "text-input", false)) << "the confirm button closes the input";
  ASSERT_TRUE(host().isOn("subtitle"));

  // The voice-over: held from the button's press to its release; the
  // recording runs on to the step's end and the step takes the voice.
  ASSERT_TRUE(tapFor(tool(4), "record-panel"));
  const size_t held = host().lineCount();
  hold(recordButton());
  // Said on even if the step is over (and the recording with it) by the time it is looked for.
  ASSERT_TRUE(host().waitForLine("state,recording,on", held)) << host().lines();
  letGo();
  ASSERT_TRUE(reaches("voice-over"));
  ASSERT_TRUE(confirmStep());

  ASSERT_TRUE(reaches("theme-contents")) << "the confirm puts the store back";
  ASSERT_TRUE(tapFor(storeTab(2), "props"));
  ASSERT_TRUE(tapFor(at(50, 440), "edited")) << "a prop";
  ASSERT_TRUE(confirmStep());

  ASSERT_TRUE(tapFor(tool(5), "music"));
  ASSERT_TRUE(tapFor(at(65, 445), "edited")) << "music";
  ASSERT_TRUE(tapFor(tool(0), "theme-contents")) << "the store's button goes back to the theme";

  ASSERT_TRUE(tapFor(at(23, 290), "playing"));
  ASSERT_TRUE(reaches("editing"));
  ASSERT_TRUE(tapFor(at(22, 40), "dialog"));
  // The back dialog rises from the bottom: its second row saves and leaves.
  ASSERT_TRUE(tapFor(fromBottom(187, 124), "closed"));
  EXPECT_TRUE(host().waitForLine("film saved to the service, result,0"));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, CreateJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
