// Adding materials to the open step against the loopback stand-in: scene
// templates and the plain scene's colour, camera moves, characters (and the
// alias a character takes again in a later step), held props and actions;
// failures, cancels and late answers; and the saved film read back.

#include "engine/editor/tests/EditorStageFixture.h"

#include <algorithm>

#include "engine/rig/Background.h"

namespace editortest {

using platform::Value;
using tarvine::Editor;
using tarvine::Player;
using tarvine::StepItemInfo;

class EditorMaterials : public EditorStage {
 protected:
  // Adds the first sample character; answers it (selected by the editor).
  std::shared_ptr<tarvine::MxBundle> addCharacter(const char* id = sg::CHARACTER_IDS[0]) {
    EXPECT_TRUE(add(id));
    return selectedBundle();
  }
  static Value forCharacter(const tarvine::MxBundle& c, Value property = Value::map()) {
    property.set("objectId", Value(*c.id()));
    property.set("alias", Value(*c.alias()));
    return property;
  }
  static std::string arg0(const tarvine::PlayScriptItemRef& item) { return item->arg().at(0).toString(); }
  int existingBackgrounds() const {
    int n = 0;
    for (auto& m : editor->scene()->members) {
      auto b = std::dynamic_pointer_cast<tarvine::Background>(m);
      n += b && b->exists() ? 1 : 0;
    }
    return n;
  }
};

TEST_F(EditorMaterials, SceneTemplatePlacesItsPiecesItsColourAndItsCamera) {
  ASSERT_TRUE(add(sg::SCENE_TEMPLATE_ID));
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 1u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  EXPECT_EQ(count(Editor::EVENT_TYPE_LOAD_SOURCE_ERROR), 0u);
  auto s = editor->scene();
  EXPECT_EQ(s->id(), tarvine::Text(sg::SCENE_TEMPLATE_ID));
  EXPECT_EQ(s->backgroundColor(), 0x87CEEBu);
  ASSERT_TRUE(openScene());
  EXPECT_EQ(openScene()->id, tarvine::Text(sg::SCENE_TEMPLATE_ID));
  EXPECT_EQ(openScene()->color, 0x87CEEBu);
  const auto& camera = *editor->execStepItemInfoTem()->camera;
  EXPECT_EQ(camera.alias, tarvine::Text("Camera"));
  EXPECT_EQ(camera.x, 0);
  EXPECT_EQ(camera.z, sg::SAMPLE_CAMERA_Z);  // twice the focal distance: pieces at their own size
  EXPECT_EQ(camera.focal, sg::SAMPLE_CAMERA_FOCAL);
  EXPECT_EQ(camera.speed, 0);
  EXPECT_EQ(editor->execStepItemInfoTem()->status, StepItemInfo::STATUS_UPDATED);

  // Three pieces: the first is the main one ("I"), the others items ("G");
  // each has a start record owned by the template and an end record.
  ASSERT_EQ(openScene()->bundles.size(), 3u);
  EXPECT_EQ(existingBackgrounds(), 3);
  const char* ids[] = {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID};
  for (size_t k = 0; k < 3; ++k) {
    const auto& r = *openScene()->bundles[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(r.id, tarvine::Text(ids[k]));
    EXPECT_EQ(r.alias->substr(0, 1), k == 0 ? "I" : "G");
    EXPECT_EQ(r.alias->back(), char('0' + k));
    EXPECT_EQ(r.owner, tarvine::Text(sg::SCENE_TEMPLATE_ID));
    EXPECT_TRUE(endRecord(r.alias));
    EXPECT_TRUE(editor->context().get(*r.alias).as<tarvine::Background>());
  }
  EXPECT_EQ(openScene()->bundles[0]->x, 0.45);
  EXPECT_EQ(openScene()->bundles[1]->facing, 270);
  // Only the first piece names an action (its list has two elements).
  auto plays = statements(openScene()->bundles[0]->alias, std::string("play"));
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(arg0(plays[0]), sg::LOOPED_ACTION_ID);
  EXPECT_EQ(plays[0]->arg().at(1).toNumber(), 5);
  EXPECT_TRUE(statements(openScene()->bundles[1]->alias).empty());

  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_UNSELECTED_AUTO), 1u);
  ASSERT_EQ(notifies(Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED), 1u);
  for (auto& e : events) {
    if (e.type != "notify" || e.data.get("type").toString() != Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED)
      continue;
    EXPECT_TRUE(e.data.get("changed").truthy());
    EXPECT_EQ(e.data.get("index").toNumber(), 0);
  }
  EXPECT_GE(edits, 1);

  // A second template load puts the pieces back: the hidden ones are reused.
  auto first = editor->context().get(*openScene()->bundles[0]->alias).as<tarvine::Background>();
  ASSERT_TRUE(add(sg::SCENE_TEMPLATE_ID));
  EXPECT_EQ(existingBackgrounds(), 3);
  ASSERT_EQ(openScene()->bundles.size(), 3u);
  EXPECT_TRUE(first->exists());
}

TEST_F(EditorMaterials, RecolouringThePlainSceneDropsTheTemplatePieces) {
  ASSERT_TRUE(add(sg::SCENE_TEMPLATE_ID));
  auto pieces = openScene()->bundles;
  int before = edits;
  events.clear();
  editor->addMaterial(Editor::SCENE_RECOLOUR_ID, Value::map({{"backgroundColor", Value(0x336699)}}));
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 0u);
  EXPECT_EQ(editor->scene()->backgroundColor(), 0x336699u);
  EXPECT_EQ(editor->scene()->id(), std::nullopt);
  EXPECT_EQ(openScene()->id, std::nullopt);
  EXPECT_EQ(openScene()->color, 0x336699u);
  EXPECT_TRUE(openScene()->bundles.empty());
  EXPECT_EQ(existingBackgrounds(), 0);
  for (auto& p : pieces) {
    EXPECT_FALSE(endRecord(p->alias));
    EXPECT_TRUE(statements(p->alias).empty());
  }
  EXPECT_EQ(edits, before + 1);
  // The colour it already has: nothing, not even an edit.
  editor->addMaterial(Editor::SCENE_RECOLOUR_ID, Value::map({{"backgroundColor", Value(0x336699)}}));
  EXPECT_EQ(edits, before + 1);
}

TEST_F(EditorMaterials, CameraMovesByTheirDuration) {
  auto moves = [this] { return statements(std::string("Camera"), std::string("moveTo")); };
  // No duration, or a negative one other than -1 and -2: nothing.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID));
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(-3)}})));
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(edits, 0);
  // 0 without a move statement: the camera goes to the end placement, no statement.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(0)}})));
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(edits, 1);
  // A timed move to the end placement.
  auto& snap = *editor->execStepItemSnapshotInfoTem()->snapshotCamera;
  snap.x = 0.25;
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(2)}})));
  ASSERT_EQ(moves().size(), 1u);
  EXPECT_EQ(moves()[0]->delay, 2);
  EXPECT_EQ(moves()[0]->arg().at(0).toNumber(), 0.25);
  EXPECT_EQ(moves()[0]->arg().at(3).toNumber(), 2);
  EXPECT_EQ(editor->camera()->speed(), 2);
  EXPECT_EQ(editor->execStepItemInfoTem()->status, StepItemInfo::STATUS_UPDATED);
  // 0 with a move statement: the statement takes time 0.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(0)}})));
  ASSERT_EQ(moves().size(), 1u);
  EXPECT_EQ(moves()[0]->delay, 0);
  EXPECT_EQ(moves()[0]->arg().at(3).toNumber(), 0);
  platform::RunLoop::main().advance(2500);  // the preview of the timed move has ended
  EXPECT_NEAR(editor->camera()->x(), 0.25 * tarvine::MxGlobal::sceneWidth, 0.05);
}

TEST_F(EditorMaterials, CameraFollowsACharacterAndGoesBackToTheStepStart) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(2)}})));
  ASSERT_EQ(statements(std::string("Camera"), std::string("moveTo")).size(), 1u);
  // -1 with an unknown character: nothing.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(-1)}, {"objectId", Value("x")}, {"alias", Value("y")}})));
  EXPECT_EQ(editor->camera()->target(), nullptr);
  // -1: follow; the timed move gives way to the follow statement.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, forCharacter(*c, Value::map({{"duration", Value(-1)}}))));
  EXPECT_EQ(editor->camera()->target(), c);
  EXPECT_TRUE(statements(std::string("Camera"), std::string("moveTo")).empty());
  auto follows = statements(std::string("Camera"), std::string("follow"));
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(arg0(follows[0]), "{" + *c->alias() + "}");
  EXPECT_EQ(follows[0]->delay, 0);
  // Again: already following, nothing changes.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, forCharacter(*c, Value::map({{"duration", Value(-1)}}))));
  EXPECT_EQ(statements(std::string("Camera"), std::string("follow")).size(), 1u);
  // -2: back to the step's start camera, no follow.
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(-2)}})));
  EXPECT_EQ(editor->camera()->target(), nullptr);
  EXPECT_TRUE(statements(std::string("Camera"), std::string("follow")).empty());
  const auto& start = *editor->execStepItemInfoTem()->camera;
  EXPECT_NEAR(editor->camera()->x(), start.x * tarvine::MxGlobal::sceneWidth, 0.05);
  EXPECT_NEAR(editor->camera()->z(), start.z * tarvine::MxGlobal::sceneDepth, 0.05);
}

TEST_F(EditorMaterials, CharacterIsPlacedSelectedAndStartsItsAction) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 1u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  EXPECT_EQ(c->id(), tarvine::Text(sg::CHARACTER_IDS[0]));
  EXPECT_EQ(c->alias()->substr(0, 1), "B");
  EXPECT_EQ(editor->context().get(*c->alias()).as<tarvine::MxBundle>(), c);
  EXPECT_EQ(editor->selectedState(), Editor::SELECTED_STATE_AUTO);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_SELECTED_AUTO), 1u);
  // The size rule: the smaller of 854 x 0.8 / 600 and 480 x 0.8 / 600, floored to a tenth.
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->scale, 0.6);
  EXPECT_EQ(c->scale(), 0.6);
  EXPECT_EQ(r->id, tarvine::Text(sg::CHARACTER_IDS[0]));
  EXPECT_EQ(r->x, tarvine::MathUtil::floor(c->x() / tarvine::MxGlobal::sceneWidth, 10000));
  EXPECT_EQ(r->facing, 0);
  EXPECT_TRUE(endRecord(c->alias()));
  // Its initial action, a looped walk: delay 0, recorded as the second action, clone offered.
  auto plays = statements(c->alias(), std::string("play"));
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(arg0(plays[0]), sg::LOOPED_ACTION_ID);
  EXPECT_EQ(plays[0]->delay, 0);
  EXPECT_EQ(endRecord(c->alias())->secondAnimArg().at(0).toString(), sg::LOOPED_ACTION_ID);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_CLONE_SELECTED), 1u);
  EXPECT_FALSE(c->actions().waitQueue().empty());  // the walk runs
}

TEST_F(EditorMaterials, CharacterAddedAgainInALaterStepTakesItsAliasAgain) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  tarvine::Text alias = c->alias();
  ASSERT_TRUE(editor->save());
  editor->gotoStep(1);
  frames(2);
  ASSERT_TRUE(openRecord(alias));
  editor->dropBundle(c);
  EXPECT_FALSE(c->exists());
  EXPECT_FALSE(openRecord(alias));
  auto again = addCharacter();
  EXPECT_EQ(again, c);
  EXPECT_TRUE(c->exists());
  EXPECT_EQ(again->alias(), alias);
  EXPECT_TRUE(openRecord(alias));
  // In the same step a second one is a new character.
  auto other = addCharacter();
  EXPECT_NE(other, c);
  EXPECT_NE(other->alias(), alias);
}

TEST_F(EditorMaterials, ActionsAreWrittenByTheirKind) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  auto plays = [&] { return statements(c->alias(), std::string("play")); };
  // A final action replaces every action of the step; the overlay shows while it loads.
  editor->addMaterial(sg::FINAL_ACTION_ID, forCharacter(*c));
  EXPECT_TRUE(tarvine::Loading::current());
  EXPECT_TRUE(editor->materialOverlayShown());
  ASSERT_TRUE(settle());
  EXPECT_FALSE(tarvine::Loading::current());
  auto finalAction = editor->assetsManager()->getAnimInfo(sg::FINAL_ACTION_ID);
  ASSERT_TRUE(finalAction);
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(arg0(plays()[0]), sg::FINAL_ACTION_ID);
  EXPECT_EQ(plays()[0]->delay, finalAction->duration);
  EXPECT_EQ(endRecord(c->alias())->mainAnimArg().at(0).toString(), sg::FINAL_ACTION_ID);
  // A looped action after it is appended with delay 0 ...
  ASSERT_TRUE(add(sg::LOOPED_ACTION_ID, forCharacter(*c)));
  ASSERT_EQ(plays().size(), 2u);
  EXPECT_EQ(arg0(plays()[1]), sg::LOOPED_ACTION_ID);
  EXPECT_EQ(plays()[1]->delay, 0);
  // ... and rewritten in place the next time.
  auto second = plays()[1];
  ASSERT_TRUE(add(sg::LOOPED_ACTION_ID, forCharacter(*c)));
  ASSERT_EQ(plays().size(), 2u);
  EXPECT_EQ(plays()[1], second);
  // An id that is not a material id is ignored.
  editor->addAction(std::string("93"), c->id(), c->alias(), Value(nullptr));
  EXPECT_EQ(editor->pendingMaterialLoads(), 0u);
}

TEST_F(EditorMaterials, HeldPropGoesIntoItsHoldersAction) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  Value holds = Value::array({Value::map({{"alias", Value("H1")}, {"id", Value("")}})});
  size_t names = editor->context().keys().size();
  ASSERT_TRUE(add(sg::PROP_ID, forCharacter(*c, Value::map({{"animId", Value(sg::FINAL_ACTION_ID)},
                                                             {"holdAlias", Value("H1")},
                                                             {"holdInfos", holds}}))));
  EXPECT_EQ(editor->context().keys().size(), names);  // the prop is not placed itself
  auto plays = statements(c->alias(), std::string("play"));
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(arg0(plays[0]), sg::FINAL_ACTION_ID);
  Value written = plays[0]->arg().at(3);
  ASSERT_TRUE(written.isArray());
  EXPECT_EQ(written.at(0).get("id").toString(), sg::PROP_ID);
  EXPECT_EQ(written.at(0).get("alias").toString(), "H1");
}

class EditorMaterialFailures : public EditorMaterials {
 protected:
  struct Film {
    std::vector<std::string> statements;
    std::string record;
    std::string end;
    size_t names = 0;
  };
  Film film() const {
    Film f;
    for (auto& item : *editor->execStackTem().items)
      f.statements.push_back(item->object.value_or("") + "." + item->fun.value_or("") + item->arg().toJson());
    f.record = editor->execStepItemInfoTem()->toJSON().toJson();
    f.end = editor->execStepItemSnapshotInfoTem()->toJSON().toJson();
    f.names = editor->context().keys().size();
    return f;
  }
  void expectUnchanged(const Film& before) const {
    Film now = film();
    EXPECT_EQ(now.statements, before.statements);
    EXPECT_EQ(now.record, before.record);
    EXPECT_EQ(now.end, before.end);
    EXPECT_EQ(now.names, before.names);
  }
  // An error event for that material with that reason was sent.
  void expectError(const std::string& id, const std::string& reason) const {
    bool seen = false;
    for (auto& e : events) {
      if (e.type != Editor::EVENT_TYPE_LOAD_SOURCE_ERROR) continue;
      seen = seen || (e.data.get("id").toString() == id && e.data.get("reason").toString() == reason);
    }
    EXPECT_TRUE(seen) << id << " " << reason;
  }
  // Runs the loop until n requests wait at the stand-in.
  static bool held(int n) {
    return advanceUntil([n] { return server_->heldCount() >= n; }) || server_->waitForHeld(n, 5000);
  }
};

TEST_F(EditorMaterialFailures, MaterialThatDoesNotLoadLeavesTheFilmAndSaysSo) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  events.clear();
  auto before = film();
  int editsBefore = edits;
  const std::string missing[] = {"200000000000000000099", "920000000000000000099", "220000000000000000099"};
  for (const auto& id : missing) {
    SCOPED_TRACE(id);
    events.clear();
    ASSERT_TRUE(add(id));
    EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 1u);
    EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
    expectError(id, Editor::LOAD_ERROR_FAILED);
    expectUnchanged(before);
  }
  // An action that is not there: the overlay goes, nothing is written.
  events.clear();
  ASSERT_TRUE(add("930000000000000000099", forCharacter(*c)));
  EXPECT_FALSE(tarvine::Loading::current());
  expectError("930000000000000000099", Editor::LOAD_ERROR_FAILED);
  // An action for a character that is not on the stage.
  events.clear();
  ASSERT_TRUE(add(sg::FINAL_ACTION_ID, Value::map({{"objectId", Value(*c->id())}, {"alias", Value("Bnobody")}})));
  expectError(sg::FINAL_ACTION_ID, Editor::LOAD_ERROR_FAILED);
  expectUnchanged(before);
  EXPECT_EQ(edits, editsBefore);
  EXPECT_EQ(editor->selected(), c);
}

TEST_F(EditorMaterialFailures, TemplateLoadCancelsTheLoadsUnderWayAndClosesThem) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  events.clear();
  server_->holdRequests("/material");
  editor->addMaterial("200000000000000000098", Value::map());
  editor->addMaterial("930000000000000000098", forCharacter(*c));
  ASSERT_TRUE(held(2));
  EXPECT_EQ(editor->pendingMaterialLoads(), 2u);
  EXPECT_TRUE(tarvine::Loading::current());
  editor->addMaterial(sg::SCENE_TEMPLATE_ID, Value::map());
  // Both earlier loads are closed (complete event, overlay) and said to be cancelled.
  EXPECT_FALSE(tarvine::Loading::current());
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 2u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  EXPECT_EQ(count(Editor::EVENT_TYPE_LOAD_SOURCE_ERROR), 2u);
  server_->releaseHeld();
  ASSERT_TRUE(settle());
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE));
  EXPECT_EQ(editor->scene()->id(), tarvine::Text(sg::SCENE_TEMPLATE_ID));
  // The cancelled character never arrived.
  for (auto& r : openScene()->bundles) EXPECT_EQ(r->alias->substr(0, 1) == "B", false);
}

TEST_F(EditorMaterialFailures, ClearingTheEditorClosesTheLoadsUnderWay) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  events.clear();
  server_->holdRequests("/material");
  editor->addMaterial("200000000000000000097", Value::map());
  ASSERT_TRUE(held(1));
  ASSERT_EQ(editor->pendingMaterialLoads(), 1u);
  editor->clear();
  EXPECT_EQ(editor->pendingMaterialLoads(), 0u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 1u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  expectError("200000000000000000097", Editor::LOAD_ERROR_CANCELLED);
  server_->releaseHeld();
  ASSERT_TRUE(settle());
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
}

TEST_F(EditorMaterialFailures, LateAnswerActsOnlyOnTheStepItWasMeantFor) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  ASSERT_TRUE(editor->save());  // step 0 written; no step is open now
  editor->gotoStep(0);
  frames(2);
  events.clear();
  server_->holdRequests("/material");
  editor->addMaterial("200000000000000000098", Value::map());
  editor->addMaterial("930000000000000000098", forCharacter(*c));
  ASSERT_TRUE(held(2));
  editor->gotoStep(1);  // another step is opened before the answers come
  frames(2);
  auto before = film();
  events.clear();
  server_->releaseHeld();
  ASSERT_TRUE(settle());
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  EXPECT_FALSE(tarvine::Loading::current());
  ASSERT_EQ(count(Editor::EVENT_TYPE_LOAD_SOURCE_ERROR), 2u);
  expectError("930000000000000000098", Editor::LOAD_ERROR_STALE);
  expectError("200000000000000000098", Editor::LOAD_ERROR_STALE);
  // The character's complete event comes before the report of its failure.
  size_t complete = events.size(), error = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].type == Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE) complete = std::min(complete, i);
    if (events[i].type == Editor::EVENT_TYPE_LOAD_SOURCE_ERROR &&
        events[i].data.get("id").toString() == "200000000000000000098")
      error = i;
  }
  EXPECT_LT(complete, error);
  expectUnchanged(before);
}

TEST_F(EditorMaterials, SavedFilmReadsBackAndPlays) {
  ASSERT_TRUE(add(sg::SCENE_TEMPLATE_ID));
  auto c = addCharacter();
  ASSERT_TRUE(c);
  ASSERT_TRUE(add(sg::FINAL_ACTION_ID, forCharacter(*c)));
  ASSERT_TRUE(add(sg::CAMERA_MOVE_ID, Value::map({{"duration", Value(1)}})));
  ASSERT_TRUE(editor->save());
  std::string text = editor->textBuffer()->toString();
  EXPECT_NE(text.find(*c->alias() + ".play(\"" + sg::FINAL_ACTION_ID + "\",5,null,null)"), std::string::npos) << text;
  EXPECT_NE(text.find("Camera.moveTo("), std::string::npos) << text;
  // Another editor reads the draft back: the same text, and the film plays through.
  editor->dispose();
  editor->removeFromParent();
  editor = makeEditor();
  events.clear();
  editor->loadLocal(Value::map());
  ASSERT_TRUE(advanceUntil([&] { return count(Player::EVENT_TYPE_LOAD_COMPLETE) > 0; }));
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->textBuffer()->toString(), text);
  editor->gotoAndPlay(0);
  frames(2);
  EXPECT_TRUE(editor->isPlaying());
  ASSERT_TRUE(advanceUntil([&] { return !editor->isPlaying(); }, 20000));
  auto replayed = editor->context().get(*c->alias()).as<tarvine::MxBundle>();
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(replayed->exists());
  EXPECT_EQ(editor->scene()->id(), tarvine::Text(sg::SCENE_TEMPLATE_ID));
}

// Replacing a character is an edit of the film: when the end of the load is
// announced the character is in its place, the edit listeners have run and
// the film counts as edited; the line of dialogue written straight into the
// film (autoSave) is an edit as well.
TEST_F(EditorMaterials, ReplacingACharacterAndAnAutoSavedLineAreEdits) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  ASSERT_TRUE(editor->save());
  editor->gotoStep(0);
  frames(2);
  edits = 0;
  events.clear();
  const std::string alias = *c->alias();
  auto seenAtComplete = std::make_shared<std::pair<int, std::string>>(-1, "");
  auto owner = std::make_shared<int>(0);
  editor->addEventListener(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE,
                           platform::callable_fn(owner, [this, seenAtComplete, alias](platform::Event&) {
                             auto now = editor->context().get(alias).as<tarvine::MxBundle>();
                             *seenAtComplete = {edits, now ? now->id().value_or("") : ""};
                           }));
  editor->replaceBundle(alias, sg::CHARACTER_IDS[1]);
  ASSERT_TRUE(settle());
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_BEGIN), 1u);
  EXPECT_EQ(count(Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE), 1u);
  EXPECT_EQ(count(Editor::EVENT_TYPE_LOAD_SOURCE_ERROR), 0u);
  EXPECT_EQ(seenAtComplete->first, 1) << "edited before the end is announced";
  EXPECT_EQ(seenAtComplete->second, sg::CHARACTER_IDS[1]);
  EXPECT_TRUE(editor->hasEdited());

  edits = 0;
  editor->changeSubtitle("换了角色", true);
  EXPECT_EQ(edits, 1);
  editor->changeSubtitle("只在这一步", false);
  EXPECT_EQ(edits, 2);
}

}  // namespace editortest
