// The search: for each ply count from the fewest up, a depth-first walk over
// the free positions (the upper half and the middle ply of a symmetric
// laminate, else every ply), cut only where the rules already fail for every
// completion, with the prefixes at a fixed depth shared out among threads.
#include "design/search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace torvisk::design {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The one order of the list: margin descending, then the sequence by the
// places of its angles in the angle set (which is the walk's own order).
bool better(double margin_a, const std::vector<int>& a, double margin_b, const std::vector<int>& b) {
  if (margin_a != margin_b) return margin_a > margin_b;
  return a < b;
}
bool better(const Candidate& a, const Candidate& b) {
  return better(a.margin, a.stack, b.margin, b.stack);
}

enum Family { kNoFamily = -1, kZero, kFortyFive, kNinety };

Family family(double angle) {
  if (angle == 0) return kZero;
  if (std::fabs(angle) == 45) return kFortyFive;
  if (std::fabs(angle) == 90) return kNinety;
  return kNoFamily;
}

// A balanced pair: +theta and -theta, theta other than 0 and 90.
struct Pair {
  int plus, minus;
};

// Everything of one ply count that the walk consults at each position.
struct Plan {
  int plies = 0;
  int positions = 0;        // free positions
  bool symmetric = false;
  bool middle = false;      // the last free position is a symmetric laminate's middle ply
  int half = 0;             // plies above the mid-plane (symmetric)
  std::vector<int> weight;  // plies each free position stands for: 2 mirrored, else 1
  std::vector<int> after;   // plies still to place after each position
};

Plan plan(int n, bool symmetric) {
  Plan p;
  p.plies = n;
  p.symmetric = symmetric;
  if (symmetric) {
    p.half = n / 2;
    p.middle = n % 2 == 1;
    p.positions = p.half + (p.middle ? 1 : 0);
  } else {
    p.positions = n;
  }
  p.weight.assign(p.positions, symmetric ? 2 : 1);
  if (p.middle) p.weight.back() = 1;
  p.after.assign(p.positions, 0);
  for (int k = p.positions - 2; k >= 0; --k) p.after[k] = p.after[k + 1] + p.weight[k + 1];
  return p;
}

// What every walk of one search shares.
struct Setup {
  const Problem* problem;
  const Evaluator* evaluator;
  Rules rules;
  std::vector<bool> usable;
  std::vector<bool> outer;      // +-45
  std::vector<Family> family_of;
  bool family_present[3] = {};
  std::vector<Pair> pairs;
  bool by_counts = false;       // margins from the counts of each angle
};

// One thread's walk: the sequence so far, its counts, and the thread's best.
class Walker {
 public:
  Walker(const Setup& setup, Progress* progress) : setup_(setup), progress_(progress) {}

  void begin(const Plan& plan, int wanted) {
    plan_ = &plan;
    wanted_ = wanted;
    list_.clear();
    stack_.assign(plan.positions, 0);
    runs_.assign(plan.positions, 0);
    std::fill(std::begin(counts_), std::end(counts_), 0);
    std::fill(std::begin(family_counts_), std::end(family_counts_), 0);
    key_ = 0;
    depth_ = 0;
  }

  // Every obeying prefix of `depth` free positions, in the walk's order.
  void prefixes(int depth, std::vector<std::vector<int>>& out) {
    target_ = depth;
    collect_ = &out;
    walk(0);
    collect_ = nullptr;
  }

  // Every obeying sequence that begins with the prefix.
  void complete(const std::vector<int>& prefix) {
    for (int a : prefix) push(a);
    target_ = -1;
    walk(depth_);
    for (std::size_t k = 0; k < prefix.size(); ++k) pop();
  }

  void flush_progress() {
    if (progress_ && unreported_) progress_->examined.fetch_add(unreported_);
    unreported_ = 0;
  }

  long long examined = 0;
  std::vector<Candidate> list_;  // best first, at most wanted_
  std::optional<Candidate> best;

 private:
  // Places angle a at the next free position if the rules can still be met.
  bool allowed(int a) const {
    const Plan& p = *plan_;
    const int pos = depth_;
    if (!setup_.usable[a]) return false;
    const Rules& rules = setup_.rules;
    if (rules.outer && !setup_.outer[a]) {
      if (pos == 0) return false;
      if (!p.symmetric && pos == p.plies - 1) return false;
    }
    if (rules.contiguous) {
      const int run = pos > 0 && stack_[pos - 1] == a ? runs_[pos - 1] + 1 : 1;
      if (run > kContiguous) return false;
      if (p.symmetric) {
        // The mirror joins the last plies of the upper half to their images.
        if (!p.middle && pos == p.half - 1 && 2 * run > kContiguous) return false;
        if (p.middle && pos == p.half && pos > 0 && stack_[pos - 1] == a &&
            2 * runs_[pos - 1] + 1 > kContiguous)
          return false;
      }
    }
    const int w = p.weight[pos];
    const int left = p.after[pos];
    if (rules.balanced) {
      for (const Pair& pair : setup_.pairs) {
        const int diff = counts_[pair.plus] + (a == pair.plus ? w : 0) - counts_[pair.minus] -
                         (a == pair.minus ? w : 0);
        if (std::abs(diff) > left) return false;
      }
    }
    if (rules.ten_percent) {
      const int least = (p.plies + 9) / 10;  // 10 count >= n
      int short_by = 0;
      for (int f = 0; f < 3; ++f) {
        if (!setup_.family_present[f]) continue;
        const int have = family_counts_[f] + (setup_.family_of[a] == f ? w : 0);
        short_by += std::max(0, least - have);
      }
      if (short_by > left) return false;
    }
    return true;
  }

  void push(int a) {
    const int pos = depth_;
    const int w = plan_->weight[pos];
    stack_[pos] = a;
    runs_[pos] = pos > 0 && stack_[pos - 1] == a ? runs_[pos - 1] + 1 : 1;
    counts_[a] += w;
    if (setup_.family_of[a] != kNoFamily) family_counts_[setup_.family_of[a]] += w;
    key_ += static_cast<uint64_t>(w) << (7 * a);
    ++depth_;
  }

  void pop() {
    const int pos = --depth_;
    const int a = stack_[pos];
    const int w = plan_->weight[pos];
    counts_[a] -= w;
    if (setup_.family_of[a] != kNoFamily) family_counts_[setup_.family_of[a]] -= w;
    key_ -= static_cast<uint64_t>(w) << (7 * a);
  }

  void walk(int pos) {
    if (pos == target_) {
      collect_->emplace_back(stack_.begin(), stack_.begin() + pos);
      return;
    }
    if (pos == plan_->positions) {
      leaf();
      return;
    }
    const int angles = static_cast<int>(setup_.usable.size());
    for (int a = 0; a < angles; ++a) {
      if (!allowed(a)) continue;
      push(a);
      walk(pos + 1);
      pop();
    }
  }

  // The whole sequence, from the top.
  const std::vector<int>& sequence() {
    const Plan& p = *plan_;
    if (!p.symmetric) return stack_;
    full_.resize(p.plies);
    for (int k = 0; k < p.half; ++k) full_[k] = full_[p.plies - 1 - k] = stack_[k];
    if (p.middle) full_[p.half] = stack_[p.half];
    return full_;
  }

  double margin() {
    if (!setup_.by_counts) {
      // Only a margin that could change the best or enter the list matters
      // (see leaf()): past that, the first face that shows it is enough.
      Evaluator::Cutoff cutoff;
      const bool full = static_cast<int>(list_.size()) == wanted_;
      if (full) {
        cutoff = {list_.back().margin, false};
      } else if (best) {
        cutoff = best->margin >= 0 ? Evaluator::Cutoff{0, true} : Evaluator::Cutoff{best->margin, false};
      }
      return setup_.evaluator->margin(sequence(), full || best ? &cutoff : nullptr, hint_);
    }
    const auto known = memo_.find(key_);
    if (known != memo_.end()) return known->second;
    const double m = setup_.evaluator->margin_of_counts(counts_);
    memo_.emplace(key_, m);
    return m;
  }

  void leaf() {
    // The balanced and ten-percent cuts admit a last ply only when they hold.
    ++examined;
    if (++unreported_ == 65536) flush_progress();
    const double m = margin();
    // Within a thread the walk meets sequences in the list's own order of
    // ties, so a later equal margin never ranks above an earlier one.
    if (!best || m > best->margin) best = Candidate{sequence(), m, std::nullopt};
    if (!(m >= 0)) return;
    if (static_cast<int>(list_.size()) == wanted_ && !(m > list_.back().margin)) return;
    Candidate c{sequence(), m, std::nullopt};
    // Buckling asks for the whole bending stiffness, so it is asked only of
    // a sequence that would enter the list.
    if (setup_.problem->buckling) {
      const BucklingCheck b = check_buckling(*setup_.problem, laminate_of(*setup_.problem, c.stack), false);
      if (!b.passes) return;
      c.buckling = b.smallest;  // exact: only a factor short of its need is ever bounded
    }
    const auto at = std::upper_bound(list_.begin(), list_.end(), c,
                                     [](const Candidate& x, const Candidate& y) { return better(x, y); });
    list_.insert(at, std::move(c));
    if (static_cast<int>(list_.size()) > wanted_) list_.pop_back();
  }

  const Setup& setup_;
  Progress* progress_;
  const Plan* plan_ = nullptr;
  int wanted_ = 0;
  std::vector<int> stack_, runs_, full_;
  int counts_[kMaxAngles] = {};
  int family_counts_[3] = {};
  uint64_t key_ = 0;
  int depth_ = 0;
  int target_ = -1;
  std::vector<std::vector<int>>* collect_ = nullptr;
  long long unreported_ = 0;
  std::unordered_map<uint64_t, double> memo_;
  Evaluator::Hint hint_;
};

void check(const Problem& problem, const SearchOptions& o) {
  if (problem.angles.empty()) throw std::invalid_argument("the angle set is empty");
  if (problem.angles.size() > static_cast<std::size_t>(kMaxAngles))
    throw std::invalid_argument("at most " + std::to_string(kMaxAngles) + " angles, got " +
                                std::to_string(problem.angles.size()));
  for (std::size_t a = 0; a < problem.angles.size(); ++a) {
    const double angle = problem.angles[a];
    if (!(std::fabs(angle) <= 90))
      throw std::invalid_argument("angle " + angle_text(angle) + " is not between -90 and 90");
    for (std::size_t b = 0; b < a; ++b)
      if (problem.angles[b] == angle)
        throw std::invalid_argument("angle " + angle_text(angle) + " is given twice");
  }
  if (o.min_plies < 1) throw std::invalid_argument("a laminate has at least 1 ply");
  if (o.max_plies > kMaxPlies)
    throw std::invalid_argument("at most " + std::to_string(kMaxPlies) + " plies, got " +
                                std::to_string(o.max_plies));
  if (o.min_plies > o.max_plies)
    throw std::invalid_argument("the fewest plies " + std::to_string(o.min_plies) +
                                " exceed the most " + std::to_string(o.max_plies));
  if (o.top < 1 || o.top > kMaxTop)
    throw std::invalid_argument("--top counts 1 to " + std::to_string(kMaxTop) + " designs");
  if (o.threads < 1) throw std::invalid_argument("at least one thread");
}

}  // namespace

std::vector<bool> usable_angles(const std::vector<double>& angles, const Rules& rules) {
  std::vector<bool> usable(angles.size(), true);
  if (!rules.balanced) return usable;
  for (std::size_t a = 0; a < angles.size(); ++a) {
    if (angles[a] == 0 || std::fabs(angles[a]) == 90) continue;
    usable[a] = std::find(angles.begin(), angles.end(), -angles[a]) != angles.end();
  }
  return usable;
}

bool obeys(const std::vector<double>& angles, const std::vector<int>& stack, const Rules& rules) {
  const int n = static_cast<int>(stack.size());
  if (n == 0) return false;
  const std::vector<bool> usable = usable_angles(angles, rules);
  for (int a : stack)
    if (!usable[a]) return false;
  if (rules.symmetric)
    for (int k = 0; k < n; ++k)
      if (stack[k] != stack[n - 1 - k]) return false;
  if (rules.balanced)
    for (std::size_t a = 0; a < angles.size(); ++a) {
      if (angles[a] == 0 || std::fabs(angles[a]) == 90) continue;
      const auto plus = std::count_if(stack.begin(), stack.end(), [&](int s) { return angles[s] == angles[a]; });
      const auto minus = std::count_if(stack.begin(), stack.end(), [&](int s) { return angles[s] == -angles[a]; });
      if (plus != minus) return false;
    }
  if (rules.contiguous)
    for (int k = 0, run = 0; k < n; ++k) {
      run = k > 0 && stack[k] == stack[k - 1] ? run + 1 : 1;
      if (run > kContiguous) return false;
    }
  if (rules.ten_percent)
    for (int f = 0; f < 3; ++f) {
      const bool present = std::any_of(angles.begin(), angles.end(), [&](double x) { return family(x) == f; });
      if (!present) continue;
      const auto count = std::count_if(stack.begin(), stack.end(), [&](int s) { return family(angles[s]) == f; });
      if (10 * count < n) return false;
    }
  if (rules.outer)
    for (int end : {stack.front(), stack.back()})
      if (std::fabs(angles[end]) != kOuterAngle) return false;
  return true;
}

SearchResult search(const Problem& problem, const SearchOptions& o, Progress* progress) {
  check(problem, o);
  const Evaluator evaluator(problem);
  Setup setup;
  setup.problem = &problem;
  setup.evaluator = &evaluator;
  setup.rules = o.rules;
  setup.usable = usable_angles(problem.angles, o.rules);
  const std::size_t angles = problem.angles.size();
  for (std::size_t a = 0; a < angles; ++a) {
    const double angle = problem.angles[a];
    setup.outer.push_back(std::fabs(angle) == kOuterAngle);
    setup.family_of.push_back(family(angle));
    if (family(angle) != kNoFamily) setup.family_present[family(angle)] = true;
    if (angle > 0 && angle != 90)
      for (std::size_t b = 0; b < angles; ++b)
        if (problem.angles[b] == -angle) setup.pairs.push_back({int(a), int(b)});
  }
  setup.by_counts = o.rules.symmetric && evaluator.in_plane();

  const int threads = o.threads;
  std::vector<Walker> walkers;
  walkers.reserve(threads);
  for (int t = 0; t < threads; ++t) walkers.emplace_back(setup, progress);

  SearchResult result;
  for (int n = o.min_plies; n <= o.max_plies; ++n) {
    if (progress) progress->plies.store(n);
    const Plan p = plan(n, o.rules.symmetric);
    const int wanted = o.top - static_cast<int>(result.designs.size());
    for (Walker& w : walkers) w.begin(p, wanted);
    // Enough prefixes that the threads finish close together.
    std::vector<std::vector<int>> tasks;
    for (int depth = 0; depth <= p.positions; ++depth) {
      tasks.clear();
      walkers[0].prefixes(depth, tasks);
      if (tasks.size() >= static_cast<std::size_t>(64 * threads) || depth == p.positions) break;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&](Walker& w) {
      for (std::size_t k; (k = next.fetch_add(1)) < tasks.size();) w.complete(tasks[k]);
      w.flush_progress();
    };
    if (threads == 1) {
      work(walkers[0]);
    } else {
      std::vector<std::thread> pool;
      for (int t = 0; t < threads; ++t) pool.emplace_back(work, std::ref(walkers[t]));
      for (std::thread& t : pool) t.join();
    }
    std::vector<Candidate> found;
    for (Walker& w : walkers) {
      result.examined += w.examined;
      w.examined = 0;
      for (Candidate& c : w.list_) found.push_back(std::move(c));
      if (w.best && (!result.best || better(*w.best, *result.best))) result.best = w.best;
      w.best.reset();
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return better(a, b); });
    for (std::size_t k = 0; k < found.size() && static_cast<int>(k) < wanted; ++k)
      result.designs.push_back(std::move(found[k]));
    if (static_cast<int>(result.designs.size()) == o.top) break;
  }
  return result;
}

std::string angle_text(double angle) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", angle == 0 ? 0.0 : angle);
  return buffer;
}

std::string layup_text(const std::vector<double>& angles, const std::vector<int>& stack) {
  const std::size_t n = stack.size();
  bool mirrors = n % 2 == 0 && n > 0;
  for (std::size_t k = 0; mirrors && k < n / 2; ++k) mirrors = stack[k] == stack[n - 1 - k];
  const std::size_t shown = mirrors ? n / 2 : n;
  std::string text = "[";
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) text += "/";
    text += angle_text(angles[stack[k]]);
  }
  return text + (mirrors ? "]s" : "]");
}

}  // namespace torvisk::design
