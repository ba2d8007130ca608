#include "host/sim/MethodObjects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

#include "host/sim/MethodFile.h"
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

[[noreturn, gnu::cold, gnu::noinline]] void refuseValue(double value, const char* what) {
  throw makeError(Failure::InvalidArgument, std::string(what) + " " + number(value));
}

// Checked for every mass range of a run: the check inline, the failure out of the way.
inline void requireNonNegative(double value, const char* what) {
  // The finite test is what stops NaN, since NaN < 0 is false. Zero passes.
  if (!std::isfinite(value) || value < 0) [[unlikely]] refuseValue(value, what);
}

[[noreturn, gnu::cold, gnu::noinline]] void refuseParameterValue(const Parameter& p, const char* which, float value) {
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

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void refuseMissingParameter(const std::string& name) {
  throw makeError(Failure::InvalidArgument, "no parameter \"" + name + "\" in the mass range");
}
}  // namespace

std::shared_ptr<host::HostParameter> ParameterTable::FindParameter(const std::string& name, int32_t& index) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i]->name == name) {
      index = static_cast<int32_t>(i);
      return parameters[i];
    }
  }
  refuseMissingParameter(name);
}

void MassRange::SetDwellTime(double value) {
  requireNonNegative(value, "dwell time");
  dwellTime = value;
}

void MassRange::SetMasses(double q1Mass, double middleMass, double q3Mass) {
  // Set for every range of a run: one branch for the three, the refusal naming the first.
  const auto fine = [](double v) { return v >= 0 && v <= std::numeric_limits<double>::max(); };
  if (!(fine(q1Mass) & fine(middleMass) & fine(q3Mass))) [[unlikely]] {
    requireNonNegative(q1Mass, "Q1 mass");
    requireNonNegative(middleMass, "middle mass");
    requireNonNegative(q3Mass, "Q3 mass");
  }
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
  auto& parameters = out->table->parameters;
  parameters.reserve(table->parameters.size());
  for (const auto& p : table->parameters) parameters.push_back(std::make_shared<Parameter>(*p));
  return out;
}

// ---- Experiment

int16_t Experiment::GetScanType() { return scanType; }

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void refuseNewRange(int32_t index, std::size_t count) {
  if (count >= kMaxMassRanges && index >= 0 && static_cast<std::size_t>(index) == count)
    throw makeError(Failure::OutOfRange, "an experiment holds at most " + std::to_string(kMaxMassRanges) + " mass ranges");
  throw makeError(Failure::OutOfRange, "mass range " + std::to_string(index) + " of " + std::to_string(count));
}

}  // namespace

void Experiment::ClearMassRanges() {
  // Swapped, so that the list keeps the room of the last spares and refills without growing.
  m_spare.swap(ranges);
  ranges.clear();
  m_nextSpare = 0;
  m_planned = false;
}

void Experiment::planNewRanges() {
  m_newParameters.clear();
  for (const auto& p : templ->table->parameters) {
    NewParameter n{p->name, {p->start, p->stop, p->min, p->max}};
    if (instrument && isCeName(n.name)) {
      const float lo = instrument->ceMin, hi = instrument->ceMax;
      n.values[0] = std::clamp(p->start, lo, hi);
      n.values[1] = std::clamp(p->stop, lo, hi);
      n.values[2] = lo;
      n.values[3] = hi;
    }
    m_newParameters.push_back(std::move(n));
  }
  m_newParameterCount = m_newParameters.size();
  m_newMasses[0] = templ->q1;
  m_newMasses[1] = templ->middle;
  m_newMasses[2] = templ->q3;
  m_newMasses[3] = templ->dwellTime;
  m_plannedTempl = templ;
  m_plannedInstrument = instrument;
  m_planned = true;
}

namespace {
// All four read before any is written: a parameter's floats could be the plan's, for all the
// compiler knows, and so it would copy them one by one.
inline void takeValues(Parameter& to, const float (&values)[4]) {
  const float start = values[0], stop = values[1], min = values[2], max = values[3];
  to.start = start;
  to.stop = stop;
  to.min = min;
  to.max = max;
}

inline void takeMasses(MassRange& to, const double (&masses)[4]) {
  to.q1 = masses[0];
  to.middle = masses[1];
  to.q3 = masses[2];
  to.dwellTime = masses[3];
}
}  // namespace

[[gnu::always_inline]] inline bool Experiment::refill(MassRange& range) const {
  // Only the list may see the range change: nothing else holds it (the caller checked), its
  // table or a parameter. A parameter is checked just before it changes: when a later one is
  // held, the range is dropped, and the parameters changed before it go with it unseen.
  if (range.table.use_count() != 1) return false;
  const auto& mine = range.table->parameters;
  if (mine.size() != m_newParameterCount) return false;
  const NewParameter* from = m_newParameters.data();
  for (const auto& p : mine) {
    if (p.use_count() != 1) return false;
    // The names are the new range's already when it was made from the same template; one that
    // differs (a range read from the file) takes the long way.
    if (p->name != from->name) [[unlikely]] return refillNames(range);
    takeValues(*p, from->values);
    ++from;
  }
  takeMasses(range, m_newMasses);
  return true;
}

bool Experiment::refillNames(MassRange& range) const {
  for (const auto& p : range.table->parameters)
    if (p.use_count() != 1) return false;
  const NewParameter* from = m_newParameters.data();
  for (const auto& p : range.table->parameters) {
    // Field by field: the objects' bases stay as they are.
    p->name = from->name;
    takeValues(*p, from->values);
    ++from;
  }
  takeMasses(range, m_newMasses);
  return true;
}

std::shared_ptr<MassRange> Experiment::newRange() {
  auto range = templ->copy();
  // A template that has grown or shrunk in place since the plan is planned again.
  if (range->table->parameters.size() != m_newParameterCount) [[unlikely]] planNewRanges();
  const NewParameter* from = m_newParameters.data();
  for (const auto& p : range->table->parameters) takeValues(*p, (from++)->values);
  return range;
}

std::shared_ptr<host::HostMassRange> Experiment::GetMassRange(int32_t& index) {
  // A negative index converts to a position beyond any experiment's ranges.
  const auto at = static_cast<std::size_t>(static_cast<uint32_t>(index));
  const std::size_t count = ranges.size();
  if (at < count) return ranges[at];
  if (at != count || count >= kMaxMassRanges) [[unlikely]] refuseNewRange(index, count);
  if (!m_planned || m_plannedTempl != templ || m_plannedInstrument != instrument) [[unlikely]]
    planNewRanges();
  // A spare that nobody else holds is refilled in place and moved back into the list.
  std::shared_ptr<MassRange> range;
  while (m_nextSpare < m_spare.size()) {
    auto& spare = m_spare[m_nextSpare++];
    if (spare.use_count() == 1 && refill(*spare)) {
      range = std::move(spare);
      break;
    }
    spare.reset();
  }
  if (!range) [[unlikely]] range = newRange();
  ranges.push_back(std::move(range));
  return ranges.back();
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
  // The limit applies to new codes only: with 1000 stored, replacing one still works and a further
  // code fails.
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
  // Later periods move down by one, so deleting several by index has to go from the highest down.
  periods.erase(periods.begin() + index);
}

host::Polarity MsMethod::GetPolarity() { return polarity.value_or(host::Polarity::Positive); }

void MsMethod::SetPolarity(host::Polarity value) {
  // Once a polarity is stored, Positive is stored as well: none, then Negative, then Positive ends
  // as Positive, not as none.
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
    // A run whose save failed places none of its methods: all stay old.
    batch->abandon();
    held->staged.clear();
    throw;
  }
}

double AcqMethod::GetDuration() { return duration; }

void AcqMethod::ResetDeviceMethods() { m_nextDevice = 0; }

void AcqMethod::NextDeviceMethod(platform::com::ObjectPtr& method, int32_t& kind, int32_t& a, int32_t& b) {
  // With two device methods the third call throws; the cursor and the outputs stay as they were,
  // and ResetDeviceMethods starts the walk again.
  if (m_nextDevice >= devices.size())
    throw makeError(Failure::OutOfRange, "no more device methods (the method has " + std::to_string(devices.size()) + ")");
  const std::size_t i = m_nextDevice++;
  method = devices[i];
  kind = devices[i]->kind;
  a = static_cast<int32_t>(i);
  b = static_cast<int32_t>(devices.size());
}

}  // namespace host::sim
