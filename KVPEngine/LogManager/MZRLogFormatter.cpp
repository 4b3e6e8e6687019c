/*
 * Lays out a message as text or drops it, and adapts that result to spdlog's formatter interface.
 */
#include "KVPEngine/LogManager/MZRLogFormatter.h"

MZRLogFormatter::MZRLogFormatter(std::optional<std::string> moduleName, pal::TimeZone zone)
    : moduleName_(std::move(moduleName)), formatter_(kTimePattern, zone) {}

std::optional<std::string> MZRLogFormatter::formatLogMessage(const MZRLogMessage& message) const {
  // Both sides are optionals, and two empty ones are equal: an untagged message passes only a
  // formatter without a module, and "P2P" only one made for "P2P".
  if (message.tag != moduleName_) {
    return std::nullopt;
  }
  std::string line = formatter_.stringFromDate(message.timestamp);
  line += ' ';
  if (!moduleName_ || moduleName_->empty()) {
    line += message.fileName + ":" + std::to_string(message.line) + " ";
  }
  line += message.message;
  return line;
}

void MZRSpdlogFormatter::format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& dest) {
  if (auto line = formatter_->formatLogMessage(MZRLogMessage::fromSpdlog(message))) {
    dest.append(line->data(), line->data() + line->size());
    dest.push_back('\n');
  }
}

std::unique_ptr<spdlog::formatter> MZRSpdlogFormatter::clone() const {
  // The clone shares the MZRLogFormatter, whose members are const.
  return std::make_unique<MZRSpdlogFormatter>(formatter_);
}
