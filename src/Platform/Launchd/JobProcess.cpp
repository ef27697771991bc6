/*
 * Turns a job dictionary into a running process and judges its restarts. commandOfJob and
 * credentialsOfJob read the executable, arguments and account. spawnDetached forks a child that
 * takes a new session, resets its signals, points its streams at /dev/null, takes on the
 * credentials and execs, and a close-on-exec pipe tells the parent whether the exec happened.
 * restartsAfter and restartDelay read KeepAlive and ThrottleInterval.
 */
#include "Platform/Launchd/JobProcess.h"

#include "Platform/Tools/ToolPaths.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace platform::launchd {

bool isTrue(const Value* value)
{
    return value && value->asBoolean() && *value->asBoolean();
}

namespace {

constexpr std::chrono::seconds kDefaultThrottleInterval{10};
// The longest wait between starts: a time this far ahead is still a steady clock's.
constexpr std::chrono::seconds kLongestThrottleInterval = std::chrono::hours(24 * 365 * 100);

const Value* entry(const Dictionary& job, const char* key)
{
    const auto found = job.find(key);
    return found == job.end() ? nullptr : &found->second;
}

const std::string* textEntry(const Dictionary& job, const char* key)
{
    const Value* value = entry(job, key);
    return value ? value->asText() : nullptr;
}

// The most a user or group database entry is given room for: a group's member list may be long.
constexpr std::size_t kLargestEntryBuffer = std::size_t{1} << 24;

// A value of the user or group database's entry of that name (getpwnam_r, getgrnam_r).
// The buffer grows while the entry does not fit in it (ERANGE).
template <typename Entry, typename Lookup, typename Take>
auto fromEntryNamed(const std::string& name, Lookup lookup, Take take) -> std::optional<decltype(take(Entry{}))>
{
    std::vector<char> buffer(1 << 14);
    Entry entry {};
    Entry* found = nullptr;
    int error = 0;
    while ((error = lookup(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestEntryBuffer)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return std::nullopt;
    return take(entry);
}

struct Account {
    uid_t uid;
    gid_t gid;
};

std::optional<Account> accountNamed(const std::string& name)
{
    return fromEntryNamed<passwd>(name, ::getpwnam_r, [](const passwd& account) {
        return Account{account.pw_uid, account.pw_gid};
    });
}

std::optional<gid_t> groupNamed(const std::string& name)
{
    return fromEntryNamed<group>(name, ::getgrnam_r, [](const group& named) { return named.gr_gid; });
}

// The user's groups as the group database lists them, `gid` among them.
std::vector<gid_t> groupsOfUser(const std::string& name, gid_t gid)
{
    // When the list does not fit, getgrouplist returns -1 and sets count to the number of groups,
    // so the resize makes room and the next round fills it. On success the resize trims the vector
    // to the groups found.
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        const bool fits = ::getgrouplist(name.c_str(), gid, groups.data(), &count) >= 0;
        groups.resize(static_cast<std::size_t>(count));
        if (fits)
            return groups;
    }
}

const Value* successfulExitRule(const Dictionary& job)
{
    const Value* keepAlive = entry(job, "KeepAlive");
    const Value* rule = keepAlive ? keepAlive->find("SuccessfulExit") : nullptr;
    // Only a boolean SuccessfulExit counts. The pointer stands for the rule whatever its value, so
    // runsAtLoad also takes SuccessfulExit false as a reason to run at load.
    return rule && rule->asBoolean() ? rule : nullptr;
}

// Groups and group IDs are set before the user ID, because once the user ID leaves root the
// process may no longer change them. Each part left unset keeps what the process has.
bool takeOn(const JobCredentials& credentials)
{
    if (credentials.groups && ::setgroups(credentials.groups->size(), credentials.groups->data()) != 0)
        return false;
    if (credentials.gid && ::setresgid(*credentials.gid, *credentials.gid, *credentials.gid) != 0)
        return false;
    return !credentials.uid || ::setresuid(*credentials.uid, *credentials.uid, *credentials.uid) == 0;
}

// The forked child, up to its exec: async-signal-safe calls alone. Why it could not
// run goes to `report` (closed by the exec when it succeeds).
[[noreturn]] void execDetached(const char* executable, char* const argv[], const JobCredentials& credentials,
                               int report)
{
    ::setsid();
    // Handlers and ignored signals carry across fork, and ignored ones also survive exec, so each
    // is reset to its default and the inherited mask is cleared.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The descriptor is closed only when it is not itself one of 0, 1 or 2, which it becomes when
    // the parent had a stream closed.
    const int null = ::open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, stream);
    if (null > STDERR_FILENO)
        ::close(null);
    if (takeOn(credentials))
        ::execve(executable, argv, environ);
    const int failure = errno;
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// The child's errno when it could not exec; false once the exec closed the pipe.
bool readReport(int fd, int& failure)
{
    for (;;) {
        const ssize_t count = ::read(fd, &failure, sizeof failure);
        if (count < 0 && errno == EINTR)
            continue;
        // A short read is how end-of-file shows: the exec closed the write end through O_CLOEXEC,
        // so no report means the job started.
        return count == static_cast<ssize_t>(sizeof failure);
    }
}

// The tool folders of the bundles the job's arguments name ("X.app/Contents/MacOS"):
// a job that opens a bundle still finds its tools there once the bundle that
// loaded it is gone.
ToolFolders bundleToolFolders(const std::vector<std::string>& arguments)
{
    ToolFolders folders;
    for (const auto& argument : arguments)
        if (argument.ends_with(".app") || argument.ends_with(".app/"))
            folders.push_back(std::filesystem::path(argument) / "Contents/MacOS");
    return folders;
}

} // namespace

std::optional<JobCommand> commandOfJob(const Dictionary& job)
{
    JobCommand command;
    // A ProgramArguments array with any non-text element rejects the whole job. A missing or
    // non-array entry leaves the arguments empty.
    if (const Value* arguments = entry(job, "ProgramArguments"); arguments && arguments->asArray())
        for (const Value& argument : *arguments->asArray()) {
            if (!argument.asText())
                return std::nullopt;
            command.arguments.push_back(*argument.asText());
        }
    // Program wins over the first argument. With only Program, argv becomes just that path. Only
    // the executable is resolved; argv[0] keeps the text as written.
    const Value* program = entry(job, "Program");
    if (program && program->asText())
        command.executable = *program->asText();
    else if (!command.arguments.empty())
        command.executable = command.arguments.front();
    if (command.executable.empty())
        return std::nullopt;
    if (command.arguments.empty())
        command.arguments.push_back(command.executable);
    command.executable = resolveToolPath(command.executable, bundleToolFolders(command.arguments));
    return command;
}

std::variant<JobCredentials, std::string> credentialsOfJob(const Dictionary& job)
{
    JobCredentials credentials;
    const std::string* userName = textEntry(job, "UserName");
    const std::string* groupName = textEntry(job, "GroupName");
    if (userName) {
        const auto account = accountNamed(*userName);
        if (!account)
            return "UserName \"" + *userName + "\" names no user";
        credentials.uid = account->uid;
        credentials.gid = account->gid;
    }
    // GroupName replaces the user's primary group. For example, a user with primary group 20 and a
    // GroupName of gid 80 gives gid 80.
    if (groupName) {
        const auto gid = groupNamed(*groupName);
        if (!gid)
            return "GroupName \"" + *groupName + "\" names no group";
        credentials.gid = gid;
    }
    // Supplementary groups are set only with a UserName. InitGroups true takes the database list,
    // with the chosen gid included; otherwise the list is just that gid.
    if (userName)
        credentials.groups = isTrue(entry(job, "InitGroups")) ? groupsOfUser(*userName, *credentials.gid)
                                                               : std::vector<gid_t>{*credentials.gid};
    return credentials;
}

bool runsAsRoot(const JobCredentials& credentials)
{
    return !credentials.uid || *credentials.uid == 0;
}

bool isOneShotJob(const Dictionary& job)
{
    return isTrue(entry(job, "LaunchOnlyOnce")) && isTrue(entry(job, "RunAtLoad"));
}

bool runsAtLoad(const Dictionary& job)
{
    return isTrue(entry(job, "RunAtLoad")) || isTrue(entry(job, "KeepAlive")) || successfulExitRule(job);
}

bool restartsAfter(const Dictionary& job, int waitStatus)
{
    if (isTrue(entry(job, "KeepAlive")))
        return true;
    const Value* rule = successfulExitRule(job);
    // Death by a signal counts as failure. For example, SuccessfulExit false with exit status 1
    // gives succeeded false, which equals the rule, so the job restarts; exit 0 does not restart
    // it.
    const bool succeeded = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
    return rule && *rule->asBoolean() == succeeded;
}

std::chrono::seconds throttleInterval(const Dictionary& job)
{
    const Value* interval = entry(job, "ThrottleInterval");
    // A negative or non-integer interval falls back to 10 seconds, and larger ones are capped at
    // kLongestThrottleInterval.
    if (interval && interval->asInteger() && *interval->asInteger() >= 0)
        return std::min(std::chrono::seconds(*interval->asInteger()), kLongestThrottleInterval);
    return kDefaultThrottleInterval;
}

std::chrono::seconds restartDelay(const Dictionary& job, bool startFailed)
{
    const auto interval = throttleInterval(job);
    // A failed start waits at least the default: a ThrottleInterval of 3 gives 3 seconds after an
    // exit but 10 after a start that failed.
    return startFailed ? std::max(interval, kDefaultThrottleInterval) : interval;
}

pid_t spawnDetached(const std::string& executable, const std::vector<std::string>& arguments,
                    const JobCredentials& credentials)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const JobCredentials asItself;
    // Only a spawner whose effective uid is root applies the job's credentials. Any other spawner
    // runs the job as itself.
    const JobCredentials& taken = ::geteuid() == 0 ? credentials : asItself; // chosen before the fork: no copy after it
    const pid_t pid = ::fork();
    if (pid == 0)
        execDetached(executable.c_str(), argv.data(), taken, report[1]);
    // errno is saved before the close that follows. The parent must close its own write end, or
    // the read would never see end-of-file after a successful exec.
    const int forkFailure = errno;
    ::close(report[1]);
    int execFailure = 0;
    const bool execFailed = pid > 0 && readReport(report[0], execFailure);
    ::close(report[0]);
    if (pid < 0 || execFailed) {
        // A child that reported a failure has already exited with 127, and it is reaped here so
        // that it does not linger.
        if (execFailed)
            (void)waitForChild(pid);
        errno = pid < 0 ? forkFailure : execFailure;
        return -1;
    }
    return pid;
}

pid_t startJobProcess(const Dictionary& job)
{
    const auto command = commandOfJob(job);
    const auto credentials = credentialsOfJob(job);
    const auto* taken = std::get_if<JobCredentials>(&credentials);
    return command && taken ? spawnDetached(command->executable, command->arguments, *taken) : -1;
}

int waitForChild(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return status;
    }
    return status;
}

// The child called setsid, so -pid signals its whole process group and the plain pid signals the
// child itself. After SIGTERM the child is polled every 20 ms until `grace` runs out, then it is
// killed and reaped with a blocking wait.
int terminateChild(pid_t pid, std::chrono::milliseconds grace)
{
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    return waitForChild(pid);
}

} // namespace platform::launchd
