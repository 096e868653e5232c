// The number expression: + - * / mod, parentheses and unary minus over number terms. The expression is
// read into an item list, put into postfix order and computed, all inside the engine's expression
// arena, so reading one allocates nothing once the arena has grown.
#include <array>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/plain_term.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// Nesting of parentheses in one expression; deeper input is refused before it is converted.
constexpr int kMaxParenDepth = 256;

[[noreturn]] void bad_expression(Engine& e) { script_error(e, "エラー", "式が間違っています"); }

// Restores the arena to its size at entry, also when a script error unwinds the reader.
struct ArenaMark {
  std::vector<ExprItem>& arena;
  size_t base;
  ~ArenaMark() { arena.resize(base); }
};

bool is_operator(ExprItem::Kind k) { return k >= ExprItem::Add && k <= ExprItem::Mod; }
bool is_multiplicative(ExprItem::Kind k) { return k == ExprItem::Mul || k == ExprItem::Div || k == ExprItem::Mod; }

// Reads the items of the expression into the arena; returns false when it holds a single operand.
void tokenize(Engine& e, std::vector<ExprItem>& arena) {
  ScriptState& s = e.script;
  bool operand = false;
  int open = 0;
  for (;;) {
    const char* buf = s.buffer.c_str();
    int32_t p = s.pos;
    while (is_blank(buf[p])) ++p;
    s.pos = p;
    char c = buf[p];
    if (c == 0) break;
    ExprItem::Kind op;
    switch (c) {
      case '(':
      case ')':
        open += c == '(' ? 1 : -1;
        if (open > kMaxParenDepth) script_error(e, "エラー", "式のカッコが深すぎます");
        arena.push_back({c == '(' ? ExprItem::Open : ExprItem::Close, 0});
        ++s.pos;
        continue;
      case '-':
        // A unary minus subtracts from 0, so it takes the precedence of subtraction.
        if (!operand) arena.push_back({ExprItem::Operand, 0});
        arena.push_back({ExprItem::Sub, 0});
        operand = false;
        ++s.pos;
        continue;
      case '*': op = ExprItem::Mul; break;
      case '+': op = ExprItem::Add; break;
      case '/': op = ExprItem::Div; break;
      default:
        op = ExprItem::Operand;
        if (is_mod_operator(buf + p)) op = ExprItem::Mod;
    }
    if (op != ExprItem::Operand) {
      if (!operand) bad_expression(e);
      arena.push_back({op, 0});
      operand = false;
      s.pos += op == ExprItem::Mod ? 4 : 1;
      continue;
    }
    if (operand) break;  // the byte after a complete expression belongs to the caller
    int32_t v = read_number_term(e);
    arena.push_back({ExprItem::Operand, v});
    operand = true;
  }
  if (open != 0) script_error(e, "エラー", "式のカッコの対応が間違っています");
}

// Puts items [begin, end) into postfix order behind them. Multiplicative operators wait for their
// right operand; additive ones wait for the next additive operator or the end of the group.
void to_postfix(Engine& e, std::vector<ExprItem>& arena, size_t begin, size_t end) {
  struct Group {
    ExprItem::Kind mul, add;  // Operand = none pending
  };
  std::array<Group, kMaxParenDepth + 1> groups;
  int top = 0;
  groups[0] = {ExprItem::Operand, ExprItem::Operand};
  auto after_operand = [&] {
    Group& g = groups[size_t(top)];
    if (g.mul != ExprItem::Operand) {
      arena.push_back({g.mul, 0});
      g.mul = ExprItem::Operand;
    }
  };
  for (size_t i = begin; i < end; ++i) {
    ExprItem item = arena[i];
    Group& g = groups[size_t(top)];
    if (is_multiplicative(item.kind)) {
      g.mul = item.kind;
    } else if (is_operator(item.kind)) {
      if (g.add != ExprItem::Operand) arena.push_back({g.add, 0});
      g.add = item.kind;
      g.mul = ExprItem::Operand;
    } else if (item.kind == ExprItem::Operand) {
      arena.push_back(item);
      after_operand();
    } else if (item.kind == ExprItem::Open) {
      groups[size_t(++top)] = {ExprItem::Operand, ExprItem::Operand};
    } else {  // Close
      if (top == 0) bad_expression(e);
      if (g.add != ExprItem::Operand) arena.push_back({g.add, 0});
      --top;
      after_operand();
    }
  }
  if (top != 0) bad_expression(e);
  if (groups[0].add != ExprItem::Operand) arena.push_back({groups[0].add, 0});
}

int32_t apply(ExprItem::Kind op, int32_t a, int32_t b) {
  uint32_t ua = uint32_t(a), ub = uint32_t(b);
  switch (op) {
    case ExprItem::Add: return int32_t(ua + ub);
    case ExprItem::Sub: return int32_t(ua - ub);
    case ExprItem::Mul: return int32_t(ua * ub);
    // Inside an expression a zero divisor does not stop the program: a / 0 gives 0 and a mod 0 gives
    // a, so that a == (a / b) * b + a mod b still holds. The one overflowing quotient,
    // -2147483648 / -1, wraps to -2147483648 with remainder 0, as 32-bit arithmetic does elsewhere.
    case ExprItem::Div:
      if (b == 0) return 0;
      if (b == -1) return int32_t(0u - ua);
      return a / b;
    case ExprItem::Mod:
      if (b == 0) return a;
      if (b == -1) return 0;
      return a % b;
    default: return 0;
  }
}

// Reads a whole expression (the general path of read_number).
[[gnu::noinline]] int32_t read_expression(Engine& e) {
  ReaderDepth depth(e);
  std::vector<ExprItem>& arena = e.script.expr_arena;
  ArenaMark mark{arena, arena.size()};
  size_t begin = arena.size();
  tokenize(e, arena);
  size_t end = arena.size();
  if (end - begin == 1 && arena[begin].kind == ExprItem::Operand) return arena[begin].value;
  to_postfix(e, arena, begin, end);
  size_t postfix_end = arena.size();
  size_t stack = postfix_end;
  for (size_t i = end; i < postfix_end; ++i) {
    ExprItem item = arena[i];
    if (item.kind == ExprItem::Operand) {
      arena.push_back(item);
      continue;
    }
    if (arena.size() - stack < 2) bad_expression(e);
    int32_t b = arena.back().value;
    arena.pop_back();
    arena.back().value = apply(item.kind, arena.back().value, b);
  }
  if (arena.size() - stack != 1) bad_expression(e);
  return arena.back().value;
}

}  // namespace

int32_t read_number(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  while (is_blank(buf[p])) ++p;
  // Most arguments are a single literal or variable: when nothing that continues an expression follows
  // the term, its value is the expression's value.
  int32_t q = p, v;
  if (read_plain_term(e, q, v) && !continues_expression(buf + q)) {
    s.pos = q;
    return v;
  }
  s.pos = p;
  return read_expression(e);
}

}  // namespace kv
