#include "host/sim/MethodObjects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "host/sim/MethodFile.h"
#include "host/sim/ShortNames.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/LocaleNumbers.h"

namespace host::sim {
namespace {

using platform::Failure;
using platform::makeError;

// The collision energy's name, looked for in each new range of a run: two characters compared
// in place.
static_assert(std::char_traits<char>::length(kCeParameter) == 2);
bool isCeName(const std::string& name) {
  return name.size() == 2 && name[0] == kCeParameter[0] && name[1] == kCeParameter[1];
}

std::string number(double v) { return platform::formatGeneral(v, platform::NumberLocale::english()); }

void requireIndex(int32_t index, std::size_t count, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    throw makeError(Failure::OutOfRange,
                    std::string(what) + " " + std::to_string(index) + " of " + std::to_string(count));
}

[[noreturn, gnu::cold]] void refuseValue(double value, const char* what) {
  throw makeError(Failure::InvalidArgument, std::string(what) + " " + number(value));
}

// Checked for every mass range of a run: the check inline, the failure out of the way.
inline void requireNonNegative(double value, const char* what) {
  if (!std::isfinite(value) || value < 0) [[unlikely]] refuseValue(value, what);
}

[[noreturn, gnu::cold]] void refuseParameterValue(const Parameter& p, const char* which, float value) {
  throw makeError(Failure::InvalidArgument, p.name + " " + which + " value " + number(value) + " outside " +
                                                number(p.min) + " to " + number(p.max));
}

}  // namespace

const char* scanTypeName(int16_t scanType) noexcept {
  switch (static_cast<ScanType>(scanType)) {
    case ScanType::Q1Scan: return "Q1 scan";
    case ScanType::Q3Scan: return "Q3 scan";
    case ScanType::ProductIon: return "Product ion";
    case ScanType::PrecursorIon: return "Precursor ion";
    case ScanType::Mrm: return "MRM";
    case ScanType::NeutralLoss: return "Neutral loss";
    case ScanType::EnhancedProductIon: return "Enhanced product ion";
    case ScanType::EnhancedMs: return "Enhanced MS";
  }
  return nullptr;
}

const char* deviceKindName(int32_t kind) noexcept {
  switch (kind) {
    case host::kDeviceKindMs: return "Mass spectrometer";
    case kDeviceKindLcPump: return "LC pump";
    case kDeviceKindAutosampler: return "Autosampler";
    case kDeviceKindColumnOven: return "Column oven";
    default: return nullptr;
  }
}

// ---- Parameter, ParameterTable, MassRange

void Parameter::GetLimits(float& lo, float& hi) {
  lo = min;
  hi = max;
}

void Parameter::SetStartValue(float value) {
  if (!(value >= min && value <= max)) [[unlikely]] refuseParameterValue(*this, "start", value);
  start = value;
}

void Parameter::SetStopValue(float value) {
  if (!(value >= min && value <= max)) [[unlikely]] refuseParameterValue(*this, "stop", value);
  stop = value;
}

std::shared_ptr<host::HostParameter> ParameterTable::FindParameter(const std::string& name, int32_t& index) {
  // Asked once for each range of a run: the count is read once and the match copied out directly.
  const std::size_t n = parameters.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = parameters[i];
    if (sameName(p->name, name)) [[likely]] {
      index = static_cast<int32_t>(i);
      return p;
    }
  }
  throw makeError(Failure::InvalidArgument, "no parameter \"" + name + "\" in the mass range");
}

void MassRange::SetDwellTime(double value) {
  requireNonNegative(value, "dwell time");
  dwellTime = value;
}

void MassRange::SetMasses(double q1Mass, double middleMass, double q3Mass) {
  requireNonNegative(q1Mass, "Q1 mass");
  requireNonNegative(middleMass, "middle mass");
  requireNonNegative(q3Mass, "Q3 mass");
  q1 = q1Mass;
  middle = middleMass;
  q3 = q3Mass;
}

std::shared_ptr<host::HostParameterTable> MassRange::GetParameterTable() { return table; }

std::shared_ptr<MassRange> MassRange::copy() const {
  auto out = std::make_shared<MassRange>();
  out->q1 = q1;
  out->middle = middle;
  out->q3 = q3;
  out->dwellTime = dwellTime;
  for (const auto& p : table->parameters) out->table->parameters.push_back(std::make_shared<Parameter>(*p));
  return out;
}

// ---- Experiment

int16_t Experiment::GetScanType() { return scanType; }

bool MassRange::becomeCopyOf(const MassRange& other) {
  // Only this object's own holder may see it change: the caller owns the one reference.
  auto& mine = table->parameters;
  const auto& theirs = other.table->parameters;
  const std::size_t n = mine.size();
  if (table.use_count() != 1 || n != theirs.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (mine[i].use_count() != 1) return false;
  q1 = other.q1;
  middle = other.middle;
  q3 = other.q3;
  dwellTime = other.dwellTime;
  for (std::size_t i = 0; i < n; ++i) {
    // Field by field: the names are mostly the same already, and the objects' bases stay as they are.
    Parameter& to = *mine[i];
    const Parameter& from = *theirs[i];
    if (!sameName(to.name, from.name)) [[unlikely]] to.name = from.name;
    to.start = from.start;
    to.stop = from.stop;
    to.min = from.min;
    to.max = from.max;
  }
  return true;
}

void Experiment::ClearMassRanges() {
  // Swapped, so that the list keeps the room of the last spares and refills without growing.
  m_spare.swap(ranges);
  ranges.clear();
  m_nextSpare = 0;
}

std::shared_ptr<host::HostMassRange> Experiment::GetMassRange(int32_t& index) {
  if (index >= 0 && static_cast<std::size_t>(index) < ranges.size()) return ranges[static_cast<std::size_t>(index)];
  if (index < 0 || static_cast<std::size_t>(index) != ranges.size())
    throw makeError(Failure::OutOfRange, "mass range " + std::to_string(index) + " of " + std::to_string(ranges.size()));
  if (ranges.size() >= kMaxMassRanges)
    throw makeError(Failure::OutOfRange, "an experiment holds at most " + std::to_string(kMaxMassRanges) + " mass ranges");
  std::shared_ptr<MassRange> range;
  while (!range && m_nextSpare < m_spare.size()) {
    auto& spare = m_spare[m_nextSpare++];
    if (spare.use_count() == 1 && spare->becomeCopyOf(*templ)) range = std::move(spare);
    spare.reset();
  }
  if (!range) range = templ->copy();
  if (instrument) {
    for (auto& p : range->table->parameters) {
      if (!isCeName(p->name)) continue;
      p->min = instrument->ceMin;
      p->max = instrument->ceMax;
      p->start = std::clamp(p->start, p->min, p->max);
      p->stop = std::clamp(p->stop, p->min, p->max);
    }
  }
  ranges.push_back(range);
  return range;
}

// ---- IDA criteria and inclusion list

void IdaCriteria::SetCriterion(int32_t code, const platform::Variant& value) {
  nlohmann::ordered_json stored;
  if (const auto* i16 = std::get_if<int16_t>(&value)) {
    stored = *i16;
  } else if (const auto* i32 = std::get_if<int32_t>(&value)) {
    stored = *i32;
  } else if (const auto* b = std::get_if<bool>(&value)) {
    stored = *b ? -1 : 0;
  } else if (const auto* d = std::get_if<double>(&value)) {
    if (!std::isfinite(*d)) throw makeError(Failure::InvalidArgument, "criterion " + std::to_string(code) + " value " + number(*d));
    stored = *d;
  } else {
    throw makeError(Failure::TypeMismatch, "criterion " + std::to_string(code) + " takes a number");
  }
  if (!criteria.count(code) && criteria.size() >= kMaxCriteria)
    throw makeError(Failure::Overflow, "at most " + std::to_string(kMaxCriteria) + " IDA criteria");
  criteria[code] = std::move(stored);
}

void IdaCriteriaWithList::AddInclusionEntry(double mass, int32_t a, int32_t b, int32_t c) {
  requireNonNegative(mass, "inclusion mass");
  if (entries.size() >= kMaxInclusionEntries)
    throw makeError(Failure::Overflow, "an inclusion list holds at most " + std::to_string(kMaxInclusionEntries) + " entries");
  entries.push_back({mass, a, b, c});
}

// ---- Periods

std::shared_ptr<host::HostExperiment> Period::GetExperiment(int32_t index) {
  requireIndex(index, experiments.size(), "experiment");
  return experiments[static_cast<std::size_t>(index)];
}

void Period::SetDuration(double value) {
  requireNonNegative(value, "period duration");
  duration = value;
}

int32_t IdaPeriod::HasIdaCriteria() { return ida->criteria.empty() ? 0 : -1; }

std::shared_ptr<host::HostIdaCriteria> IdaPeriod::GetIdaCriteria() { return ida; }

// ---- MS method and acquisition method

std::shared_ptr<host::HostPeriod> MsMethod::GetPeriod(int32_t index) {
  requireIndex(index, periods.size(), "period");
  return periods[static_cast<std::size_t>(index)];
}

int32_t MsMethod::GetPeriodCount() { return static_cast<int32_t>(periods.size()); }

void MsMethod::DeletePeriod(int32_t index) {
  requireIndex(index, periods.size(), "period");
  periods.erase(periods.begin() + index);
}

host::Polarity MsMethod::GetPolarity() { return polarity.value_or(host::Polarity::Positive); }

void MsMethod::SetPolarity(host::Polarity value) {
  if (polarity || value != host::Polarity::Positive) polarity = value;
}

void AcqMethod::SaveAs(const std::string& path, bool flag) {
  const auto held = pending.lock();
  platform::FileBatch* batch = held && held->batch ? &*held->batch : nullptr;
  std::error_code ec;
  if (!flag && (std::filesystem::exists(path, ec) || (batch && batch->holds(path))))
    throw platform::Error(kErrFileExists, "File already exists: " + path);
  const std::string_view text = writeMethodText(*this, m_text);
  if (!batch) {
    platform::replaceFileAtomically(path, text);
    if (onSaved) onSaved(path);
    return;
  }
  // Told at the commit, and only if the file is put in place.
  held->staged.emplace_back(onSaved, path);
  try {
    batch->stage(path, text);
  } catch (...) {
    held->staged.pop_back();
    throw;
  }
}

double AcqMethod::GetDuration() { return duration; }

void AcqMethod::ResetDeviceMethods() { m_nextDevice = 0; }

void AcqMethod::NextDeviceMethod(platform::com::ObjectPtr& method, int32_t& kind, int32_t& a, int32_t& b) {
  if (m_nextDevice >= devices.size())
    throw makeError(Failure::OutOfRange, "no more device methods (the method has " + std::to_string(devices.size()) + ")");
  const std::size_t i = m_nextDevice++;
  method = devices[i];
  kind = devices[i]->kind;
  a = static_cast<int32_t>(i);
  b = static_cast<int32_t>(devices.size());
}

}  // namespace host::sim
