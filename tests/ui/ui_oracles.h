#pragma once
// Oracles that code moves must not change: the SHA-256 of the pictures the UI tests write and
// the telemetry event stream of the encounter and HUD scenarios, each checked against a golden
// file under tests/ui/oracles/ (png/NAME.sha256, events/NAME.txt).
//
// A deliberate change of a picture or of an event is recorded by rerunning the tests with
// QDR_UPDATE_ORACLES=1 (the golden files are rewritten instead of compared); review the new
// pictures and the diff of the golden files before committing them.

#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "data/json_util.h"

class QImage;

namespace qdr::ui_test {

using EventLog = std::vector<std::pair<std::string, ojson>>;

// This process's picture folder: $QDR_SHOT_ROOT (else <cwd>/ui_shots), then the running test's
// name, so tests run side by side never write each other's files.
QString shots_dir();
// Fails the current test when the PNG at `path` no longer has its recorded hash (the golden
// file is named after the PNG's base name). For pictures another process wrote.
void expect_png_oracle(const QString& path);
// Encodes `image` as PNG, checks the bytes in memory against the oracle named after `path`'s
// base name, then writes them to `path` to look at; false when encoding or writing failed.
bool save_checked_png(const QImage& image, const QString& path);
// Fails the current test when `events` (names and parameters, in order) differ from the
// recorded stream `name`. A campaign_id (random by design) is compared by its form only.
void expect_event_oracle(const std::string& name, const EventLog& events);

}  // namespace qdr::ui_test
