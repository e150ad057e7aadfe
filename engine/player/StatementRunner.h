#pragma once
// Runs one play-script statement of a player's film against the film's
// objects, and owns the heap in which the film's script text runs.
//
// A statement's target is the film root (no object), the camera ("Camera"),
// the subtitle ("Subtitle") or the scene object the film's scope holds
// under its object name; a call reaches only a method the target registered
// (getInterface). Arguments written as "{...}" are evaluated as script text
// in the film's scope first. A "register.add" call enters its new object in
// the scope under the statement's variable, ties its action ends to the
// player and announces it ("runtimeRegister"); a property statement sets a
// setting of the target or reads one into the scope. "playSound" gives way
// to a voice-over track and to silence, a subtitle "play" to hidden
// subtitles, and every other "play" gets the statement's delay as its fifth
// argument.
//
// A list of statements runs each alone: one whose call or script text fails
// is skipped with a logged error and the list goes on. Script text may run
// a list from within a statement (a step entering itself again); lists
// nested deeper than kMaxListNesting are refused with a logged error.
//
// Script text of a film is downloaded code: the heap is the player's own,
// sees only the film's scope and is bounded in run time and memory.
// Owned by its player (its StatementHost), which outlives it.

#include <memory>
#include <string>

#include "engine/foundation/Logger.h"
#include "engine/player/PlayScriptItem.h"
#include "platform/core/Value.h"

namespace platform {
class ScriptHeap;
}

namespace tarvine {

class StatementHost;

class StatementRunner {
 public:
  StatementRunner(StatementHost& host, Logger& log);
  ~StatementRunner();
  StatementRunner(const StatementRunner&) = delete;
  StatementRunner& operator=(const StatementRunner&) = delete;

  // Runs the statement; throws what its call or script text throws
  // (std::invalid_argument for no statement).
  void run(const PlayScriptItemRef& item);
  // Runs the statements in order; the list is held while they run,
  // whatever they do to the player.
  void runList(PlayScriptItemListRef statements);
  static constexpr int kMaxListNesting = 4;
  // Evaluates script text in the film's scope; throws ScriptEvalError (id
  // 9000) when it fails.
  platform::Value evalScript(const std::string& text);
  // Compiles the functions of a film's script section into scope; throws
  // when the section cannot be compiled.
  void defineFunctions(const std::string& section, platform::Value scope);

 private:
  StatementHost& host_;
  Logger& log_;
  std::unique_ptr<platform::ScriptHeap> heap_;
  // The argument list of the statement being run; empty between statements.
  platform::ValueList tmpArray;
  // Statement lists running now (nested when a statement runs another).
  int listDepth_ = 0;
};

}  // namespace tarvine
