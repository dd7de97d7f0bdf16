// A test host that runs one REXX script on two interpreter threads of one
// process at once, through RexxStart, as an application embedding Regina
// would. Each thread gets its role as the script's argument ("worker",
// "dropper"). The scripts meet through three functions of the host:
//   HostPost(name [, value])   marks the event name as happened, with a value
//   HostWait(name)             waits for it and answers its value
//   HostPosted(name)           1 when it has happened, else 0
//   HostSleep(milliseconds)
// usage: rexx_threads SCRIPT
#define INCL_RXFUNC
#include <rexxsaa.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex events_mutex;
std::condition_variable events_changed;
std::map<std::string, std::string> events;

std::string Text(const RXSTRING& s) { return s.strptr ? std::string(s.strptr, s.strlength) : ""; }

void Answer(PRXSTRING result, const std::string& text) {
  if (result->strptr == nullptr || result->strlength < text.size()) {
    result->strptr = static_cast<char*>(RexxAllocateMemory(text.size() + 1));
  }
  std::memcpy(result->strptr, text.data(), text.size());
  result->strlength = text.size();
}

APIRET APIENTRY HostPost(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1 || argc > 2) return 40;
  {
    std::lock_guard lock(events_mutex);
    events[Text(argv[0])] = argc == 2 ? Text(argv[1]) : "";
  }
  events_changed.notify_all();
  Answer(result, "");
  return 0;
}

APIRET APIENTRY HostWait(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc != 1) return 40;
  const std::string name = Text(argv[0]);
  std::unique_lock lock(events_mutex);
  events_changed.wait(lock, [&] { return events.count(name) != 0; });
  Answer(result, events[name]);
  return 0;
}

APIRET APIENTRY HostPosted(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc != 1) return 40;
  std::lock_guard lock(events_mutex);
  Answer(result, events.count(Text(argv[0])) ? "1" : "0");
  return 0;
}

APIRET APIENTRY HostSleep(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc != 1) return 40;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(Text(argv[0]))));
  Answer(result, "");
  return 0;
}

void RegisterHostFunctions() {
  RexxRegisterFunctionExe("HOSTPOST", HostPost);
  RexxRegisterFunctionExe("HOSTWAIT", HostWait);
  RexxRegisterFunctionExe("HOSTPOSTED", HostPosted);
  RexxRegisterFunctionExe("HOSTSLEEP", HostSleep);
}

// Runs the script with one argument; its exit value must be 0.
bool RunScript(const char* script, const char* role) {
  RegisterHostFunctions();
  RXSTRING arg;
  MAKERXSTRING(arg, const_cast<char*>(role), std::strlen(role));
  RXSTRING result{};
  SHORT rc = 0;
  const APIRET status =
      RexxStart(1, &arg, script, nullptr, nullptr, RXCOMMAND, nullptr, &rc, &result);
  if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
  if (status != 0 || rc != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: RexxStart answered %ld, the script %d\n", role,
                 static_cast<long>(status), rc);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
    return 2;
  }
  bool worker_ok = false;
  bool dropper_ok = false;
  std::thread worker([&] { worker_ok = RunScript(argv[1], "worker"); });
  std::thread dropper([&] { dropper_ok = RunScript(argv[1], "dropper"); });
  worker.join();
  dropper.join();
  std::fflush(stdout);
  return worker_ok && dropper_ok ? 0 : 1;
}
