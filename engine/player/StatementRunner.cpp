/*
 * Executes statements by turning their arguments into values, finding the target object and then
 * either calling a registered method or moving a setting to or from the film's scope. runList
 * feeds run one statement at a time and turns its exceptions into log entries; a direct caller of
 * run gets them thrown. Script text goes through evalScript to the heap, which may lead back into
 * runList, so listDepth_ counts the lists in progress.
 */
#include "engine/player/StatementRunner.h"

#include <stdexcept>

#include "engine/foundation/Errors.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/player/Player.h"  // the names and types statements use
#include "engine/player/StatementHost.h"
#include "engine/rig/MxSprite.h"
#include "platform/script/ScriptHeap.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

// A script-text argument: a text that begins with "{" and whose first "}"
// is its last character.
bool isScriptArgument(const Value& a) {
  // "{}" qualifies, with empty script text. "{f({})}" does not, since its first "}" is not the
  // last character, and is passed on as plain text.
  if (!a.isString()) return false;
  const std::string& text = a.str();
  if (text.size() < 2 || text.front() != '{') return false;
  return text.find('}') == text.size() - 1;
}

Value textValue(const Text& t) {
  return t ? Value(*t) : Value(nullptr);
}

Value argumentsValue(const ValueList& list) {
  Value out = Value::array();
  for (const auto& v : list) out.push(v);
  return out;
}

}  // namespace

StatementRunner::StatementRunner(StatementHost& host, Logger& log)
    : host_(host), log_(log), heap_(std::make_unique<platform::ScriptHeap>()) {}

// Defined here because the header only declares ScriptHeap, and unique_ptr needs the complete type
// to delete it.
StatementRunner::~StatementRunner() = default;

void StatementRunner::runList(PlayScriptItemListRef statements) {
  if (!statements) return;
  const PlayScriptItemListRef& held = statements;
  // The count is fixed at the start, so statements appended during the run are not executed; the
  // second bound in the loop covers a list that shrinks meanwhile.
  const size_t count = held->size();
  // With a limit of 4, depths 0 to 3 may enter and a fifth list inside the others is refused.
  if (listDepth_ >= kMaxListNesting) {
    log_.error(Errors::ERROR_EVAL_ACTIONSCRIPT_ID,
               "statements refused: lists nested deeper than " + std::to_string(kMaxListNesting));
    return;
  }
  ++listDepth_;
  // The destructor lowers the depth on every way out, exceptions included; a missed decrement
  // would use up the nesting limit for good.
  struct Nesting {
    int& depth;
    ~Nesting() { --depth; }
  } nesting{listDepth_};
  for (size_t i = 0; i < count && i < held->size(); ++i) {
    PlayScriptItemRef s = (*held)[i];
    if (!s) continue;
    try {
      run(s);
    } catch (const ScriptEvalError& e) {
      // A script failure keeps its own error id; other exceptions are logged under the general one
      // with the statement's object and its fun or property.
      log_.error(e.errorID(), e.message());
    } catch (const std::exception& e) {
      log_.error(Errors::ERROR_EVAL_ACTIONSCRIPT_ID, "statement refused:", s->object.value_or(""),
                 s->fun.value_or(s->property.value_or("")), std::string(e.what()));
    }
  }
}

Value StatementRunner::evalScript(const std::string& text) {
  try {
    return heap_->eval(text, host_.filmScope(), Value(nullptr));
  } catch (const std::exception& e) {
    throw ScriptEvalError("ActionScriptEval Errpr: 表达式[" + text + "]执行错误!" + e.what(),
                          Errors::ERROR_EVAL_ACTIONSCRIPT_ID);
  }
}

void StatementRunner::defineFunctions(const std::string& section, Value scope) {
  // A function whose name the scope already holds replaces that value.
  for (auto& definition : heap_->parseFunctions(section, scope))
    scope.set(definition.name, definition.function);
}

void StatementRunner::run(const PlayScriptItemRef& item) {
  if (!item) throw std::invalid_argument("runItem: no statement");
  const PlayScriptItem& s = *item;
  tmpArray.clear();
  // The argument list is emptied however the statement ends.
  struct Arguments {
    platform::ValueList& list;
    ~Arguments() { list.clear(); }
  } arguments{tmpArray};
  const double d = s.delay;
  const std::string fun = s.fun.value_or("");

  if (fun == "playSound") {
    // A voice-over track replaces the statement sounds.
    if (host_.statementSoundsMuted()) return;
  }

  // Evaluated after the sound check, so a muted "playSound" runs no script text, but before the
  // target is looked up, so script text runs even when the target turns out to be missing.
  Value args = item->arg();
  const size_t count = args.length();
  tmpArray.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Value a = args.at(i);
    if (isScriptArgument(a)) {
      const std::string& text = a.str();
      tmpArray.push_back(evalScript(text.substr(1, text.size() - 2)));
    } else {
      tmpArray.push_back(a);
    }
  }

  if (log_.isDebugEnabled())
    log_.debug("<===>", d, textValue(s.variable), textValue(s.object), textValue(s.fun),
               textValue(s.property), argumentsValue(tmpArray));

  // The camera and subtitle names are tested before the scope, so a scope object of the same name
  // is not reached. A name that leads to no MxObject ends the statement without an error.
  MxObjectRef target;
  if (!s.object)
    target = host_.filmRoot();
  else if (*s.object == Player::OBJECT_NAME_CAMERA)
    target = host_.filmCamera();
  else if (*s.object == Player::OBJECT_NAME_SUBTITLE)
    target = host_.filmSubtitle();
  else
    target = host_.filmScope().get(*s.object).as<MxObject>();
  if (!target) {
    tmpArray.clear();
    return;
  }

  if (!fun.empty()) {
    const bool toSubtitle = s.object && *s.object == Player::OBJECT_NAME_SUBTITLE;
    if (toSubtitle && fun == "play" && !host_.subtitlesShown()) {
      tmpArray.clear();
      return;
    }
    Value entry = target->getInterface(fun);
    if (!entry.isMap()) {
      tmpArray.clear();
      return;
    }
    // When the variable already holds something, these three calls receive it as their first
    // argument in place of the one written in the statement.
    Value held = s.variable ? host_.filmScope().get(*s.variable) : Value();
    if (held.truthy() && (fun == "addBundle" || fun == "addBackground" || fun == "addBackgroundImage")) {
      if (tmpArray.empty()) tmpArray.resize(1);
      tmpArray[0] = held;
    }
    if (!toSubtitle && fun == "play") {
      // Padding puts the delay at index 4 whatever was given: two arguments are followed by two
      // empty values, and a fifth written argument is overwritten.
      if (tmpArray.size() < 5) tmpArray.resize(5);
      tmpArray[4] = Value(d);
    }
    Value func = entry.get("func");
    Value result = func.isFunction() ? func.call(tmpArray) : Value();
    tmpArray.clear();
    if (!s.variable || result.isNullish()) return;
    if (auto object = result.as<MxObject>()) object->setAlias(*s.variable);
    // A variable that already has a value keeps it, and only methods registered with the add type
    // go on to enter their result.
    if (!host_.filmScope().get(*s.variable).isNullish() ||
        entry.get("type").toString() != Player::REGISTER_TYPE_ADD)
      return;
    auto sprite = result.as<MxSprite>();
    if (!sprite) throw std::invalid_argument("a \"register.add\" method answered no scene object: " + fun);
    // Adoption comes first, so the scope entry below is not made if it throws.
    host_.adoptRegistered(sprite, result);
    Value scope = host_.filmScope();
    scope.set(*s.variable, result);
    return;
  }

  if (!s.property) {
    tmpArray.clear();
    return;
  }
  // The variable decides the direction: without one the first argument is written to the setting,
  // with one the setting is read.
  if (!s.variable) {
    target->setConstraintValue(*s.property, tmpArray.empty() ? Value() : tmpArray[0]);
  } else {
    Value v = target->getConstraintValue(*s.property, Value(nullptr));
    // A setting without a value leaves the scope variable as it was instead of overwriting it with
    // null.
    if (!v.isNullish()) {
      Value scope = host_.filmScope();
      scope.set(*s.variable, v);
    }
  }
  tmpArray.clear();
}

}  // namespace tarvine
