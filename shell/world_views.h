#pragma once
// Developer views of the world: the league and club choosers they share
// and the fixtures view, which lists a club's fixtures in columns that sort
// on a header click. Each reads the world on the main thread while no
// worker step runs (the frame holds the worker off while one is open).

#include <cstdint>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "platform/dialog_model.h"

namespace varnok::shell {

// Entry n of the league combo stands for definition n + 1 (up to the
// competition system's count minus 2); item data = the definition id.
void FillLeagueCombo(platform::Control& combo);
// Entry n of the club combo stands for row n + 1 of the definition's
// running competition's current table; item data = type << 24 | index.
// Empty without a running competition.
void FillClubCombo(platform::Control& combo, std::int32_t definitionId);
// The packed reference of a combo's item data.
ObjectRef RefFromItemData(std::uint32_t data);

inline constexpr std::int32_t kFixturesDialogId = 138;
inline constexpr std::int32_t kFixturesList = 1043;

class cFixturesView : public platform::CDialog {
public:
    explicit cFixturesView(ObjectRef club);

    // Caption "<club> - <capacity> Capacity", the eight columns, the rows.
    bool OnInitDialog() override;
    // Columns 0-4 sort (each click flips the direction); 5-7 only refill.
    void OnColumnClick(std::int32_t id, std::int32_t column) override;
    void OnCommand(std::int32_t id) override;

    void Fill();
    const RefList& Fixtures() const { return fixtures_; }

private:
    void Sort();

    ObjectRef club_;
    RefList fixtures_;
};

inline constexpr std::int32_t kStandingsDialogId = 136;
inline constexpr std::int32_t kStandingsPlayers = 1013;
inline constexpr std::int32_t kStandingsPlayerList = 1014;
inline constexpr std::int32_t kStandingsKinds = 1015;
inline constexpr std::int32_t kStandingsPersonList = 1016;
inline constexpr std::int32_t kStandingsNames = 1017;
inline constexpr std::int32_t kStandingsToggle1 = 1018;
inline constexpr std::int32_t kStandingsToggle2 = 1019;
inline constexpr std::int32_t kStandingsAvailability = 1020;
inline constexpr std::int32_t kStandingsLeague = 1021;
inline constexpr std::int32_t kStandingsClub = 1022;
inline constexpr std::int32_t kStandingsReputation = 1023;

// The manager-standing opinions of the user's players and staff, one
// column per question, and the reputation of a chosen club's manager.
class cDlg_ShowStandings : public platform::CDialog {
public:
    cDlg_ShowStandings();

    bool OnInitDialog() override;
    void OnSelChange(std::int32_t id) override;
    void OnCommand(std::int32_t id) override;

    void ShowPlayer();
    void FillNames();
    void ShowPerson();
    void ShowClubManager();

    // The opinion column titles of a person (none for kinds without a table).
    static const std::vector<const char*>& ColumnsFor(ObjectRef person);
};

inline constexpr std::int32_t kClubViewDialogId = 137;
inline constexpr std::int32_t kClubViewLeague = 1013;
inline constexpr std::int32_t kClubViewClub = 1015;
inline constexpr std::int32_t kClubViewName = 1024;
inline constexpr std::int32_t kClubViewSquad = 1036;
inline constexpr std::int32_t kClubViewFixtures = 1042;
inline constexpr std::int32_t kClubViewHijack = 1049;

// A club's manager, next fixtures and squad. "Hijack Club" moves the human
// user's manager to the club; a double click on a squad row injures that
// player.
class CClubView : public platform::CDialog {
public:
    CClubView();
    ~CClubView() override;

    bool OnInitDialog() override;
    void OnSelChange(std::int32_t id) override;
    void OnCommand(std::int32_t id) override;
    void OnListDoubleClick(std::int32_t id, std::int32_t row) override;

    // The club of the selected row (empty without one).
    ObjectRef SelectedClub() const;
    void ShowClub();

    // The open club view, or null.
    static CClubView* Current();
};

// The messages editor: its controls and nothing behind them; only closing
// does anything.
class cMessagesEditor : public platform::CDialog {
public:
    cMessagesEditor();
    void OnCommand(std::int32_t id) override;
};

}  // namespace varnok::shell
