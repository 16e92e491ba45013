/*
 * Keeps the list of app processes and, for each, at most one open question: a Ping whose Pong has
 * not come. `sendAwaited` opens a question or marks the open one as overtaken; `pump` reads the
 * Pongs, closes or renews questions, kills apps past their bound and drops those no longer
 * running. The caller has to keep calling `pump`, woken by `descriptors` or `nextDeadline`,
 * because nothing else here reads the apps' messages. Pings and commands share one serial counter,
 * and answers and end reasons wait in bounded stores until asked for or pushed out.
 */
#include "platform/device/AppSupervisor.h"

#include <algorithm>

#include "platform/foundation/SystemLog.h"

namespace kt8::device {

namespace {

// How long an app that is quit may take to end by itself.
constexpr std::chrono::milliseconds kQuitPatience{2000};
// An app that has left a question unanswered this long will not hear that it is to end either.
constexpr std::chrono::seconds kDeafAfter{1};
// How many commands' answers and apps' ends are kept for those who have not asked yet.
constexpr std::size_t kKeptAnswers = 64;
constexpr std::size_t kKeptEnds = 64;

std::string stoppedAnswering(std::chrono::milliseconds bound) {
    return "stopped answering for " + std::to_string(bound.count() / 1000) + " s";
}

}  // namespace

AppSupervisor::AppSupervisor(LaunchSettings settings, Patience patience)
    : settings_(std::move(settings)), patience_(patience) {}

AppSupervisor::~AppSupervisor() {
    for (Running& app : running_) endAsked(app);
}

Result<AppProcess*> AppSupervisor::start(const InstalledApp& app) {
    auto process = AppProcess::start(app, settings_, guard_);
    if (!process) return Error(process.error());
    // The insert shifts the other entries, so a `Running*` from `entry` does not survive it. The
    // `AppProcess` pointers given to callers do, since each process sits behind its own
    // unique_ptr.
    running_.insert(running_.begin(), Running{std::move(*process), std::nullopt});
    ask(running_.front(), Clock::now(), patience_.launch);
    return running_.front().process.get();
}

// An app that has ended but has not been through `pump` yet is passed over here, though `running`
// still lists it.
AppProcess* AppSupervisor::find(const std::string& name) const {
    for (const Running& app : running_)
        if (app.process->app().name == name && app.process->state() == AppProcess::State::Running)
            return app.process.get();
    return nullptr;
}

std::vector<AppProcess*> AppSupervisor::running() const {
    std::vector<AppProcess*> out;
    for (const Running& app : running_) out.push_back(app.process.get());
    return out;
}

void AppSupervisor::moveFirst(AppProcess* process) {
    const auto found = std::ranges::find_if(running_, [&](const Running& app) { return app.process.get() == process; });
    // Moves one entry to the front and shifts those before it back by one, keeping their order: A
    // B C with C found becomes C A B.
    if (found != running_.end()) std::rotate(running_.begin(), found, found + 1);
}

AppSupervisor::Running* AppSupervisor::entry(const AppProcess* process) {
    const auto found = std::ranges::find_if(running_, [&](const Running& app) { return app.process.get() == process; });
    return found == running_.end() ? nullptr : &*found;
}

const AppSupervisor::Running* AppSupervisor::entry(const AppProcess* process) const {
    return const_cast<AppSupervisor*>(this)->entry(process);
}

void AppSupervisor::send(AppProcess* process, const wire::ToApp& message) { (void)process->send(message); }

Result<void> AppSupervisor::sendAwaited(AppProcess* process, const wire::ToApp& message) {
    Running* app = entry(process);
    if (!app) return Error("the app is not running");
    Result<void> sent = process->send(message);
    // An app that has gone is noticed, and told of, at the next pump; only a message refused as
    // it stands is the sender's to hear of.
    if (!sent) return process->state() == AppProcess::State::Running ? sent : Result<void>{};
    // Only the first message after the Ping sets `sentSince`. Later ones leave it, so the next
    // bound counts from the oldest message the Pong will not cover.
    if (!app->question)
        ask(*app, Clock::now(), patience_.answer);
    else if (!app->question->sentSince)
        app->question->sentSince = Clock::now();
    return sent;
}

void AppSupervisor::ask(Running& app, Clock::time_point since, std::chrono::milliseconds bound) {
    app.question = Question{nextSerial(), since, bound, std::nullopt};
    (void)app.process->send(wire::toApp::Ping{app.question->ping});
}

// Pongs come in the order their Pings went, each after everything sent before its Ping.
void AppSupervisor::answered(Running& app, std::uint32_t pong) {
    if (!app.question || pong != app.question->ping) return;
    const auto sentSince = app.question->sentSince;
    app.question.reset();
    // The new Ping's bound counts from when the message was sent, not from now. With an answer
    // bound of 15 s, a Ping at 0 s, input at 4 s and the Pong at 10 s give a deadline at 19 s, not
    // 25 s.
    if (sentSince) ask(app, *sentSince, patience_.answer);
}

std::optional<AppSupervisor::Clock::duration> AppSupervisor::unansweredFor(const AppProcess* process) const {
    const Running* app = entry(process);
    if (!app || !app->question) return std::nullopt;
    return Clock::now() - app->question->since;
}

std::optional<AppSupervisor::Clock::time_point> AppSupervisor::nextDeadline() const {
    std::optional<Clock::time_point> first;
    for (const Running& app : running_)
        if (app.question && (!first || app.question->since + app.question->bound < *first))
            first = app.question->since + app.question->bound;
    return first;
}

void AppSupervisor::quit(AppProcess* process) {
    const auto found = std::ranges::find_if(running_, [&](const Running& app) { return app.process.get() == process; });
    if (found == running_.end()) return;
    endAsked(*found);
    // The reason is noted before the erase destroys the process; the caller's pointer dangles
    // after that.
    noteEnded(*process);
    running_.erase(found);
}

void AppSupervisor::endAsked(Running& app) {
    if (app.question && Clock::now() - app.question->since >= kDeafAfter)
        app.process->kill("quit");
    else
        app.process->quit(kQuitPatience);
}

void AppSupervisor::endUnanswering(AppProcess* process, std::chrono::milliseconds bound) {
    process->kill(stoppedAnswering(bound));
}

void AppSupervisor::pump(const std::function<std::string(const AppProcess&)>& noteEnd) {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < running_.size();) {
        Running& app = running_[i];
        AppProcess& process = *app.process;
        // Messages are read before the bound is checked, so a Pong already waiting in the socket
        // closes its question in time.
        process.readMessages([&](const wire::ToDevice& message) {
            if (const auto* pong = std::get_if<wire::toDevice::Pong>(&message)) answered(app, pong->serial);
            // A serial above `serial_` has not been handed out yet. Were it kept, it would later
            // pass for the answer to whichever command gets that number.
            if (const auto* done = std::get_if<wire::toDevice::CommandDone>(&message);
                done && done->serial <= serial_) {
                answers_[done->serial] = *done;
                if (answers_.size() > kKeptAnswers) answers_.erase(answers_.begin());
            }
        });
        if (process.state() == AppProcess::State::Running && app.question &&
            now - app.question->since >= app.question->bound)
            endUnanswering(&process, app.question->bound);
        if (process.state() == AppProcess::State::Running) {
            ++i;
            continue;
        }
        // `noteEnd` must leave the list alone, since `process` and `i` still refer into it. After
        // the erase `i` stays as it is, because the next app slides into its place.
        const std::string note = noteEnd(process);
        writeSystemLogLine("Device: " + process.app().name + " (pid " + std::to_string(process.pid()) + ") " +
                           process.endReason() + note);
        noteEnded(process);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AppSupervisor::noteEnded(const AppProcess& process) {
    ends_.emplace_back(process.pid(), process.endReason());
    if (ends_.size() > kKeptEnds) ends_.pop_front();
}

std::optional<wire::toDevice::CommandDone> AppSupervisor::takeAnswer(std::uint32_t serial) {
    const auto found = answers_.find(serial);
    if (found == answers_.end()) return std::nullopt;
    auto answer = std::move(found->second);
    answers_.erase(found);
    return answer;
}

std::optional<std::string> AppSupervisor::endOf(pid_t pid) const {
    // Searched newest first, because the system may give a pid out again and the latest end is
    // then the one wanted.
    for (auto it = ends_.rbegin(); it != ends_.rend(); ++it)
        if (it->first == pid) return it->second;
    return std::nullopt;
}

std::vector<int> AppSupervisor::descriptors() const {
    std::vector<int> out;
    for (const Running& app : running_)
        if (app.process->state() == AppProcess::State::Running) {
            // An ended app is left out: its process descriptor stays readable and would cut short
            // each wait.
            out.push_back(app.process->socket());
            out.push_back(app.process->processDescriptor());
        }
    return out;
}

}  // namespace kt8::device
