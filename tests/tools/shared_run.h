#pragma once
// One run of the world per test program for every test that reads the world
// it reaches: the first call with a name plays the run, later calls with the
// same name get its result without playing again. For tests whose subject is
// the world on some day, not the playing that leads there (a test of the
// playing itself runs its own). With WorldRunOptions::viewDays one run serves
// the checks of several days: see SharedView.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tools/lib/world_runner.h"

namespace varnok::test {

// The result of the run `options` describes, played on the first call with
// `name` (the options of later calls with it are not looked at). A run that
// failed fails each test that asks for it.
inline const WorldRunResult& SharedRun(const std::string& name, const WorldRunOptions& options) {
    static std::map<std::string, WorldRunResult> runs;
    auto found = runs.find(name);
    if (found == runs.end()) found = runs.emplace(name, RunWorld(options)).first;
    EXPECT_EQ(found->second.code, 0) << name << ": " << found->second.error;
    return found->second;
}

// The view of `day` the shared run took on the way (one of its viewDays); a
// day it did not take fails the test and gives an empty view.
inline const WorldRunView& SharedView(const std::string& name, const WorldRunOptions& options,
                                      std::int32_t day) {
    static const WorldRunView none;
    for (const WorldRunView& view : SharedRun(name, options).views) {
        if (view.day == day) return view;
    }
    ADD_FAILURE() << name << " has no view of day " << day;
    return none;
}

}  // namespace varnok::test
