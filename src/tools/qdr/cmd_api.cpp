// qdr api call: one backend call, printed as its GatewayResult on one JSON line.

#include <cstdio>

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include "platform/backend/quendrel_api_service.h"
#include "tools/qdr/qdr_command.h"

namespace {

// The positionals are servant, function and request file, and an empty --gateway is refused like a
// missing one. The result is printed whether or not the call succeeded; the exit code alone
// follows result.ok.
int cmd_api_call(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  auto gateway = args.get("gateway");
  if (!args.ok() || !gateway || gateway->empty() || args.positionals().size() != 3) {
    std::fprintf(stderr, "usage: qdr api call --gateway URL SERVANT FUNCTION REQUEST.json\n");
    return qdr::cli::EXIT_USAGE;
  }
  const auto& pos = args.positionals();
  std::string text;
  if (!qdr::cli::read_text_file(pos[2], text)) {
    std::fprintf(stderr, "qdr api call: cannot read %s\n", pos[2].c_str());
    return qdr::cli::EXIT_FAILED;
  }
  bool ok = false;
  qdr::ojson req = qdr::parse_json(text, ok);
  if (!ok || !req.is_object()) {
    std::fprintf(stderr, "qdr api call: %s is not a JSON object\n", pos[2].c_str());
    return qdr::cli::EXIT_FAILED;
  }
  std::unique_ptr<QCoreApplication> app;
  // Reuses an application that already exists. Otherwise one is made here, with static argc and
  // argv because Qt keeps referring to them for as long as the application lives.
  if (!QCoreApplication::instance()) {
    static int qt_argc = 1;
    static char qt_name[] = "qdr";
    static char* qt_argv[] = {qt_name, nullptr};
    app = std::make_unique<QCoreApplication>(qt_argc, qt_argv);
  }
  qdr::GatewayResult result;
  {
    qdr::QuendrelApi api;
    api.gateway_urls = {*gateway};
    // Blocks in an event loop until the coroutine finishes. The function name goes first and the
    // servant last, the reverse of their order on the command line.
    result = QCoro::waitFor(api.call_tars(pos[1], req, pos[0]));
  }
  std::printf("%s\n", qdr::dump_json(result.to_json()).c_str());
  return result.ok ? qdr::cli::EXIT_OK : qdr::cli::EXIT_FAILED;
}

QDR_COMMAND("api call", "api call --gateway URL SERVANT FUNCTION REQUEST.json   one backend call, result as JSON",
            cmd_api_call);

}  // namespace
