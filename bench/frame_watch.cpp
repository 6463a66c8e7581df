// frame_watch: how long a program takes to show its window, and what memory it holds then.
//
//   frame_watch [--quiet MS] [--timeout MS] -- PROGRAM [ARGUMENT...]
//
// Starts PROGRAM (with this process's environment, on $DISPLAY) and watches the top-level
// windows it creates through the X DAMAGE extension. The frame time runs from the spawn to
// the last damage of the program's first mapped top-level window before MS milliseconds
// (300 by default) without any: the window's contents have settled. Then it reads Rss and
// Pss of /proc/PID/smaps_rollup, ends the program (SIGTERM, SIGKILL after 5 s) and prints
// one JSON object. Windows of other processes on the display are not counted.
// Exit codes: 0 measured, 1 no settled window (the program ended, or the timeout passed),
// 2 bad arguments or no usable display.

#include <nlohmann/json.hpp>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    int quietMs = 300;
    int timeoutMs = 60000;
    std::vector<char *> command; // ends with a null pointer
};

// What was seen of one top-level window since it was created.
struct WatchedWindow
{
    xcb_damage_damage_t damage = 0;
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> firstDamage;
    std::optional<Clock::time_point> lastDamage;
    int damages = 0;
};

struct Memory
{
    long rssKiB = -1;
    long pssKiB = -1;
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void failWith(int code, const std::string &message, const nlohmann::ordered_json &extra = {})
{
    nlohmann::ordered_json out = {{"error", message}};
    if (extra.is_object())
        out.update(extra);
    std::printf("%s\n", out.dump().c_str());
    std::fprintf(stderr, "frame_watch: %s\n", message.c_str());
    std::exit(code);
}

std::optional<int> positiveNumber(const char *text)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 3600000)
        return std::nullopt;
    return int(value);
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const bool quiet = std::strcmp(argv[i], "--quiet") == 0;
        const bool timeout = std::strcmp(argv[i], "--timeout") == 0;
        if ((!quiet && !timeout) || i + 1 >= argc)
            failWith(2, std::string("unknown or incomplete option: ") + argv[i]);
        const auto value = positiveNumber(argv[++i]);
        if (!value)
            failWith(2, std::string("not a number of milliseconds: ") + argv[i]);
        (quiet ? options.quietMs : options.timeoutMs) = *value;
    }
    if (i + 1 >= argc)
        failWith(2, "usage: frame_watch [--quiet MS] [--timeout MS] -- PROGRAM [ARGUMENT...]");
    for (++i; i < argc; ++i)
        options.command.push_back(argv[i]);
    options.command.push_back(nullptr);
    return options;
}

// The kibibytes on the line "Name:   123 kB" of smaps_rollup.
Memory readMemory(pid_t pid)
{
    Memory memory;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    long value = 0;
    std::string unit;
    while (rollup >> name) {
        if (name == "Rss:" || name == "Pss:") {
            if (!(rollup >> value >> unit))
                break;
            (name == "Rss:" ? memory.rssKiB : memory.pssKiB) = value;
        }
        rollup.ignore(1 << 20, '\n');
    }
    return memory;
}

std::optional<uint32_t> windowPid(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<uint32_t> pid;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

void endProgram(pid_t pid)
{
    if (::waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        failWith(2, "cannot connect to the X display in DISPLAY");
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        failWith(2, "the X server has no DAMAGE extension");
    // The server answers damage requests only after the client said which version it speaks.
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    const uint8_t damageNotify = extension->first_event + XCB_DAMAGE_NOTIFY;

    xcb_intern_atom_reply_t *atomReply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "_NET_WM_PID"), nullptr);
    if (!atomReply)
        failWith(2, "cannot look up _NET_WM_PID");
    const xcb_atom_t pidAtom = atomReply->atom;
    std::free(atomReply);

    // Without a window manager every top-level window is a child of the root: its creation
    // and mapping arrive as substructure events. The selection is in force before the spawn.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(xcb_request_check(connection,
                                xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));

    pid_t pid = 0;
    const Clock::time_point spawned = Clock::now();
    if (const int code = posix_spawnp(&pid, options.command[0], nullptr, nullptr, options.command.data(), environ))
        failWith(2, std::string("cannot start ") + options.command[0] + ": " + std::strerror(code));

    std::map<xcb_window_t, WatchedWindow> windows;
    std::optional<xcb_window_t> target;
    const auto deadline = spawned + std::chrono::milliseconds(options.timeoutMs);
    const auto quiet = std::chrono::milliseconds(options.quietMs);
    const auto settled = [&] {
        if (!target)
            return false;
        const WatchedWindow &window = windows[*target];
        return window.lastDamage && Clock::now() - *window.lastDamage >= quiet;
    };
    const auto failAndEnd = [&](const std::string &message) {
        endProgram(pid);
        failWith(1, message, {{"pid", pid}});
    };

    while (!settled()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            failAndEnd("the program's window did not settle within " + std::to_string(options.timeoutMs) + " ms");
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            failWith(1, "the program ended before its window settled", {{"pid", pid}});
        // Wake at the end of the quiet spell, the deadline, or a 50 ms look at the child.
        Clock::time_point wake = std::min(deadline, now + std::chrono::milliseconds(50));
        if (target && windows[*target].lastDamage)
            wake = std::min(wake, *windows[*target].lastDamage + quiet);
        pollfd descriptor = {xcb_get_file_descriptor(connection), POLLIN, 0};
        const int waitMs = int(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
        if (xcb_connection_has_error(connection))
            failAndEnd("the X connection broke");
        ::poll(&descriptor, 1, std::max(waitMs, 0));

        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const Clock::time_point at = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->parent == root && !created->override_redirect) {
                    WatchedWindow &window = windows[created->window];
                    window.damage = xcb_generate_id(connection);
                    xcb_damage_create(connection, window.damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const auto found = windows.find(mapped->window);
                if (found != windows.end() && !target &&
                    windowPid(connection, mapped->window, pidAtom) == uint32_t(pid)) {
                    target = mapped->window;
                    found->second.mapped = at;
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
                if (target == destroyed->window) {
                    std::free(event);
                    failAndEnd("the program's window was destroyed before it settled");
                }
                windows.erase(destroyed->window);
            } else if (type == damageNotify) {
                const auto *notice = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                // At this report level the next notice comes once the region is emptied.
                xcb_damage_subtract(connection, notice->damage, XCB_NONE, XCB_NONE);
                xcb_flush(connection);
                const auto found = windows.find(notice->drawable);
                if (found != windows.end()) {
                    WatchedWindow &window = found->second;
                    if (!window.firstDamage)
                        window.firstDamage = at;
                    window.lastDamage = at;
                    ++window.damages;
                }
            }
            // Errors (type 0) come from windows that went away before a request on them.
            std::free(event);
        }
    }

    const Memory memory = readMemory(pid);
    if (memory.rssKiB < 0 || memory.pssKiB < 0)
        failAndEnd("cannot read Rss and Pss of /proc/" + std::to_string(pid) + "/smaps_rollup");
    const WatchedWindow &window = windows[*target];
    int width = 0;
    int height = 0;
    if (xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *target), nullptr)) {
        width = geometry->width;
        height = geometry->height;
        std::free(geometry);
    }
    endProgram(pid);
    xcb_disconnect(connection);

    char windowId[16];
    std::snprintf(windowId, sizeof windowId, "0x%x", unsigned(*target));
    const nlohmann::ordered_json out = {
        {"pid", pid},
        {"window", windowId},
        {"width", width},
        {"height", height},
        {"mapMs", millisecondsBetween(spawned, *window.mapped)},
        {"firstDamageMs", millisecondsBetween(spawned, *window.firstDamage)},
        {"frameMs", millisecondsBetween(spawned, *window.lastDamage)},
        {"damages", window.damages},
        {"quietMs", options.quietMs},
        {"rssKiB", memory.rssKiB},
        {"pssKiB", memory.pssKiB},
    };
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
