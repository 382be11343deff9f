// The guard's threads: one that waits for requests and answers them, and checkers that
// judge them.
#include "protection/engine/BlockingGuard.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace protection {
namespace {

using Clock = std::chrono::steady_clock;
using platform::GuardAnswer;

// How long the waiting thread sleeps at most when nothing is due, so that a stop
// request is seen soon even on a channel that has no wake-up of its own.
constexpr auto kLongestWait = std::chrono::milliseconds(200);
// Notes kept for the owner at most; each blocked one holds a descriptor.
constexpr size_t kMostNotes = 256;
// How long Stop waits for checkers that are still in a check.
constexpr auto kCheckerGrace = std::chrono::seconds(2);

}  // namespace

struct GuardThreads {
  struct Job {
    uint64_t id;
    std::shared_ptr<platform::GuardRequest> request;
    /// Why it was allowed before its check (a check made afterwards), or None.
    Unjudged allowedAs = Unjudged::None;
  };
  struct Done {
    uint64_t id;
    GuardVerdict verdict;
    std::shared_ptr<platform::GuardRequest> request;
    Unjudged allowedAs = Unjudged::None;
  };

  // The channel; Stop (or a failing wait) closes it under the exclusive lock, while
  // checkers call it under the shared one (never across a read of a file).
  std::shared_mutex channelMutex;
  std::unique_ptr<platform::ExecGuard> kernel;
  uint32_t ownProcessId = 0;
  GuardSettings settings;
  GuardJudgeFunction judge = JudgeRequest;

  std::mutex mutex;
  std::condition_variable jobsReady;
  std::condition_variable notesReady;
  std::condition_variable checkersGone;
  std::deque<Job> jobs;
  std::deque<Done> done;
  std::deque<GuardNote> notes;
  size_t droppedNotes = 0;
  std::shared_ptr<const ListedThreats> listed = std::make_shared<ListedThreats>(nullptr);
  uint64_t generation = 0;
  // One entry per checker started: since when it has been checking, if it is.
  std::vector<std::optional<Clock::time_point>> busySince;
  size_t idleCheckers = 0;
  size_t liveCheckers = 0;
  bool stopping = false;

  void AddNoteLocked(GuardNote note) {
    if (note.kind == GuardNote::Kind::Blocked && std::any_of(notes.begin(), notes.end(), [&](const GuardNote& waiting) {
          return waiting.kind == GuardNote::Kind::Blocked && waiting.identity == note.identity;
        })) {
      return;
    }
    if (notes.size() >= kMostNotes) {
      ++droppedNotes;
    } else {
      notes.push_back(std::move(note));
    }
    notesReady.notify_all();
  }
  void AddNote(GuardNote note) {
    std::lock_guard lock(mutex);
    AddNoteLocked(std::move(note));
  }
  bool AllStalledLocked(Clock::time_point now) const {
    return busySince.size() >= settings.maxCheckers &&
           std::all_of(busySince.begin(), busySince.end(), [&](const std::optional<Clock::time_point>& since) {
             return since && now - *since >= settings.deadline;
           });
  }
};

namespace {

using State = GuardThreads;

// The channel as the checkers see it: every call under the shared lock, and a closed
// channel holds, remembers and forgets nothing.
class Channel final : public platform::ExecGuard {
 public:
  explicit Channel(State& state) : state_(state) {}
  base::Expected<void> Guard(std::string_view path, platform::GuardScope scope) override {
    std::shared_lock lock(state_.channelMutex);
    if (!state_.kernel) return Closed();
    return state_.kernel->Guard(path, scope);
  }
  base::Expected<std::vector<std::shared_ptr<platform::GuardRequest>>> Wait(std::chrono::milliseconds) override {
    return Closed();
  }
  void Wake() override {
    std::shared_lock lock(state_.channelMutex);
    if (state_.kernel) state_.kernel->Wake();
  }
  base::Expected<void> Answer(platform::GuardRequest&, GuardAnswer) override { return Closed(); }
  platform::WriterHold HoldWriters(platform::GuardRequest& request) override {
    std::shared_lock lock(state_.channelMutex);
    return state_.kernel ? state_.kernel->HoldWriters(request) : platform::WriterHold::Unavailable;
  }
  void ReleaseWriters(platform::GuardRequest& request) override {
    std::shared_lock lock(state_.channelMutex);
    if (state_.kernel) state_.kernel->ReleaseWriters(request);
  }
  base::Expected<void> RememberClean(platform::GuardRequest& request, platform::RememberUntil until) override {
    std::shared_lock lock(state_.channelMutex);
    if (!state_.kernel) return Closed();
    return state_.kernel->RememberClean(request, until);
  }
  void Forget(platform::GuardRequest& request) override {
    std::shared_lock lock(state_.channelMutex);
    if (state_.kernel) state_.kernel->Forget(request);
  }
  base::Expected<void> ForgetAll() override {
    std::shared_lock lock(state_.channelMutex);
    if (!state_.kernel) return Closed();
    return state_.kernel->ForgetAll();
  }

 private:
  static base::Error Closed() { return base::Error::Runtime(base::errc::PathFileAccessError); }
  State& state_;
};

void RunChecker(std::shared_ptr<State> state, size_t slot) {
  Channel channel(*state);
  std::unique_lock lock(state->mutex);
  for (;;) {
    ++state->idleCheckers;
    state->jobsReady.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
    --state->idleCheckers;
    if (state->stopping) break;
    State::Job job = std::move(state->jobs.front());
    state->jobs.pop_front();
    state->busySince[slot] = Clock::now();
    const std::shared_ptr<const ListedThreats> listed = state->listed;
    const uint64_t generation = state->generation;
    const GuardJudgeFunction judge = state->judge;
    lock.unlock();

    GuardVerdict verdict;
    try {
      verdict = judge(channel, *job.request, *listed, [&] {
        std::lock_guard current(state->mutex);
        return state->generation == generation;
      });
    } catch (const std::exception& failure) {
      verdict = GuardVerdict{};
      verdict.unjudged = Unjudged::InternalError;
      verdict.failureText = failure.what();
    }

    lock.lock();
    state->busySince[slot].reset();
    state->done.push_back(State::Done{job.id, std::move(verdict), std::move(job.request), job.allowedAs});
    lock.unlock();
    channel.Wake();
    lock.lock();
  }
  --state->liveCheckers;
  state->checkersGone.notify_all();
}

GuardNote NoteOf(GuardNote::Kind kind, platform::GuardRequest& request) {
  GuardNote note;
  note.kind = kind;
  note.access = request.Access();
  note.processId = request.ProcessId();
  note.path = request.Path();
  return note;
}

GuardNote UnjudgedNote(platform::GuardRequest& request, Unjudged why, std::string failureText = {}) {
  GuardNote note = NoteOf(GuardNote::Kind::AllowedUnjudged, request);
  note.unjudged = why;
  note.failureText = std::move(failureText);
  return note;
}

GuardNote FoundNote(GuardNote::Kind kind, const GuardVerdict& verdict, std::shared_ptr<platform::GuardRequest> request,
                    Unjudged allowedAs = Unjudged::None) {
  GuardNote note = NoteOf(kind, *request);
  note.threatName = verdict.threatName;
  note.fingerprint = verdict.fingerprint;
  note.digest = verdict.digest;
  note.identity = verdict.identity;
  note.unjudged = allowedAs;
  note.request = std::move(request);
  return note;
}

// A request allowed before its check is still checked, so that a listed file let go
// is found and its programs ended; each waiting check holds a descriptor, so there is
// a limit to them.
constexpr size_t kLateChecksPerWaiting = 8;

void RunWaiter(std::shared_ptr<State> state) {
  platform::ExecGuard& kernel = *state->kernel;
  const GuardSettings settings = state->settings;
  struct Waiting {
    std::shared_ptr<platform::GuardRequest> request;
    Clock::time_point deadline;
  };
  // By arrival, which is also the order of the deadlines.
  std::map<uint64_t, Waiting> waiting;
  uint64_t lastId = 0;
  auto allow = [&](platform::GuardRequest& request) { (void)kernel.Answer(request, GuardAnswer::Allow); };

  for (;;) {
    {
      std::lock_guard lock(state->mutex);
      if (state->stopping) break;
    }
    Clock::time_point now = Clock::now();
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kLongestWait);
    if (!waiting.empty()) {
      // Rounded up, so that a deadline is never missed by a sleep cut short.
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(waiting.begin()->second.deadline - now);
      wait = std::clamp(due, std::chrono::milliseconds(0), wait);
    }
    auto requests = kernel.Wait(wait);
    if (!requests) {
      GuardNote note;
      note.kind = GuardNote::Kind::GuardFailed;
      note.failureText = requests.error().text;
      state->AddNote(std::move(note));
      break;
    }
    now = Clock::now();
    for (std::shared_ptr<platform::GuardRequest>& request : *requests) {
      if (request->ProcessId() == state->ownProcessId) {
        allow(*request);
        continue;
      }
      std::unique_lock lock(state->mutex);
      std::optional<Unjudged> refused;
      if (waiting.size() >= settings.maxWaiting) {
        refused = Unjudged::Overloaded;
      } else if (state->AllStalledLocked(now)) {
        refused = Unjudged::ChecksStalled;
      }
      if (refused) {
        const bool checkLater = state->jobs.size() < settings.maxWaiting * kLateChecksPerWaiting;
        if (checkLater) {
          state->jobs.push_back(State::Job{++lastId, request, *refused});
          state->jobsReady.notify_one();
        }
        lock.unlock();
        allow(*request);
        state->AddNote(UnjudgedNote(*request, *refused));
        continue;
      }
      const uint64_t id = ++lastId;
      waiting[id] = Waiting{request, now + settings.deadline};
      state->jobs.push_back(State::Job{id, std::move(request), Unjudged::None});
      if (state->jobs.size() > state->idleCheckers && state->busySince.size() < settings.maxCheckers) {
        state->busySince.emplace_back();
        ++state->liveCheckers;
        std::thread(RunChecker, state, state->busySince.size() - 1).detach();
      }
      state->jobsReady.notify_one();
    }

    std::deque<State::Done> done;
    {
      std::lock_guard lock(state->mutex);
      done.swap(state->done);
    }
    for (State::Done& finished : done) {
      const GuardVerdict& verdict = finished.verdict;
      auto found = waiting.find(finished.id);
      if (found == waiting.end()) {
        // Allowed at its deadline or at once; the program may be running the listed file.
        if (verdict.answer == GuardAnswer::Deny) {
          const Unjudged allowedAs =
              finished.allowedAs == Unjudged::None ? Unjudged::NoVerdictInTime : finished.allowedAs;
          state->AddNote(
              FoundNote(GuardNote::Kind::FoundAfterAllowed, verdict, std::move(finished.request), allowedAs));
        }
        continue;
      }
      waiting.erase(found);
      (void)kernel.Answer(*finished.request, verdict.answer);
      if (verdict.answer == GuardAnswer::Deny) {
        state->AddNote(FoundNote(GuardNote::Kind::Blocked, verdict, std::move(finished.request)));
      } else if (verdict.unjudged != Unjudged::None) {
        state->AddNote(UnjudgedNote(*finished.request, verdict.unjudged, verdict.failureText));
      }
    }

    now = Clock::now();
    while (!waiting.empty() && waiting.begin()->second.deadline <= now) {
      platform::GuardRequest& request = *waiting.begin()->second.request;
      allow(request);
      state->AddNote(UnjudgedNote(request, Unjudged::NoVerdictInTime));
      waiting.erase(waiting.begin());
    }
  }

  for (auto& [id, entry] : waiting) allow(*entry.request);
  // Closed now, so that the system allows every later request itself: nobody is left
  // to answer them.
  std::unique_lock channel(state->channelMutex);
  state->kernel.reset();
}

}  // namespace

BlockingGuard::BlockingGuard(std::unique_ptr<platform::ExecGuard> kernel, uint32_t ownProcessId, GuardSettings settings)
    : state_(std::make_shared<GuardThreads>()) {
  state_->kernel = std::move(kernel);
  state_->ownProcessId = ownProcessId;
  state_->settings = settings;
  state_->settings.maxCheckers = std::max<size_t>(1, settings.maxCheckers);
}

BlockingGuard::~BlockingGuard() { Stop(); }

void BlockingGuard::SetListed(std::shared_ptr<const ListedThreats> listed) {
  {
    std::lock_guard lock(state_->mutex);
    state_->listed = listed ? std::move(listed) : std::make_shared<ListedThreats>(nullptr);
    ++state_->generation;
  }
  (void)Channel(*state_).ForgetAll();
}

base::Expected<void> BlockingGuard::Guard(std::string_view path, platform::GuardScope scope) {
  // A mark before the waiting thread runs would hold every program that opens a file
  // there, this one included, with nobody to answer.
  if (!waiter_.joinable()) return base::Error::Runtime(base::errc::PathFileAccessError);
  return Channel(*state_).Guard(path, scope);
}

void BlockingGuard::Start() {
  if (waiter_.joinable() || !state_->kernel) return;
  waiter_ = std::thread(RunWaiter, state_);
}

void BlockingGuard::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->jobsReady.notify_all();
  }
  Channel(*state_).Wake();
  if (waiter_.joinable()) waiter_.join();
  {
    std::unique_lock channel(state_->channelMutex);
    state_->kernel.reset();
  }
  std::unique_lock lock(state_->mutex);
  state_->checkersGone.wait_for(lock, kCheckerGrace, [&] { return state_->liveCheckers == 0; });
}

std::vector<GuardNote> BlockingGuard::TakeNotes(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(state_->mutex);
  state_->notesReady.wait_until(lock, until, [&] { return !state_->notes.empty() || state_->droppedNotes > 0; });
  std::vector<GuardNote> taken(std::make_move_iterator(state_->notes.begin()),
                               std::make_move_iterator(state_->notes.end()));
  state_->notes.clear();
  if (state_->droppedNotes > 0) {
    GuardNote dropped;
    dropped.kind = GuardNote::Kind::NotesDropped;
    dropped.count = state_->droppedNotes;
    state_->droppedNotes = 0;
    taken.push_back(std::move(dropped));
  }
  return taken;
}

void BlockingGuard::SetJudgeForTesting(GuardJudgeFunction judge) {
  std::lock_guard lock(state_->mutex);
  state_->judge = std::move(judge);
}

}  // namespace protection
