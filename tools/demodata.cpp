// Demo data for `tarnsetup demo`: a small Philippine-style clinic a person can try every screen
// with. The data goes onto a server made by `init` and nowhere else: a server that already has
// library items, clients or subsidiary ids of its own (or this demo data) is refused before
// anything is written, so the demo users and their known password never land on a server in
// real use, and running the command twice adds nothing.
//
// Demo users (all at the server's first branch, all with the password "demo123"):
//   cashier    / demo123   letters D    (cashier)
//   supervisor / demo123   letters DG   (cashier who may cancel and activate posted documents)
//   labtech    / demo123   letters I    (laboratory results)
//   radtech    / demo123   letters J    (radiology results)
// A user of the same name that already exists is left as it is.

#include "serversetup.h"

#include "framework/credentials.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QStringList>
#include <array>
#include <vector>

namespace tarn::setup {

namespace {

using money::Cents;

// Given to CreateUser only for demo users that do not exist yet; a user already present keeps its
// own password.
const char* const kDemoPassword = "demo123";

// One account for addUsers to make; name is also what it looks up in xPersonnel.description to
// skip an existing user.
struct DemoUser {
    const char* name;
    const char* fullName;
    const char* letters;
};

const DemoUser kUsers[] = {
    {"cashier", "ROSA M. MERCADO", "D"},
    {"supervisor", "ELENA P. CASTILLO", "DG"},
    {"labtech", "CARLO B. RAMOS, RMT", "I"},
    {"radtech", "JOY A. DELA PAZ, RRT", "J"},
};

// Every char* in the tables below passes through here to become a QString.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Zero-pads to six digits: 7 gives "000007", which with a table letter becomes a code such as
// "L000007".
QString sixDigits(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// Rooms and prices

struct RoomType {
    const char* code;
    const char* description;
    int percentOfCash;  // the room's price as a share of the cash price
};

// 200 and 98 come from init; the wards are added here. Rates are kept only for codes below 99
// and for 200, and the sale screen's room chooser reads a code back from its number, so the
// wards take two-digit codes.
const RoomType kRooms[] = {
    {"200", "CASH", 100}, {"98", "OPD", 90}, {"01", "PRIVATE", 130}, {"02", "SEMI-PRIVATE", 120}, {"03", "WARD", 110},
};

// Rounds half a cent up: 12345 cents at 90 percent is (1111050 + 50) / 100 = 11111, where the
// exact value is 11110.5.
Cents percentOf(Cents amount, int percent)
{
    return (amount * percent + 50) / 100;
}

// phic and active are 0/1 flags written as they are; cashPesos is whole pesos, turned into cents
// by library().
struct LibItem {
    const char* description;
    const char* type;
    int phic;
    int active;
    const char* fscode;
    int cashPesos;
};

// A row's code comes from its place in its table (the first row is L000001), so reordering or
// inserting rows changes the codes that kPackages and kOrders name.
const LibItem kLab[] = {
    {"COMPLETE BLOOD COUNT (CBC)", "HEMATOLOGY", 1, 1, "5101", 250},
    {"PLATELET COUNT", "HEMATOLOGY", 1, 1, "5101", 150},
    {"BLOOD TYPING (ABO AND RH)", "HEMATOLOGY", 0, 1, "5101", 150},
    {"URINALYSIS", "URINALYSIS", 1, 1, "5101", 100},
    {"FECALYSIS", "FECALYSIS", 1, 1, "5101", 100},
    {"FASTING BLOOD SUGAR (FBS)", "BLOOD CHEMISTRY", 1, 1, "5101", 150},
    {"LIPID PROFILE", "BLOOD CHEMISTRY", 1, 1, "5101", 850},
    {"CREATININE", "BLOOD CHEMISTRY", 1, 1, "5101", 200},
    {"SGPT (ALT)", "BLOOD CHEMISTRY", 1, 1, "5101", 250},
    {"HBA1C", "BLOOD CHEMISTRY", 0, 1, "5101", 900},
    {"HIV SCREENING", "HIV", 0, 1, "5101", 500},
    {"PREGNANCY TEST (URINE)", "MISCELLANEOUS", 0, 1, "5101", 150},
    // Kept in the library but no longer offered: shows how the active flag hides an item.
    {"ERYTHROCYTE SEDIMENTATION RATE (ESR)", "HEMATOLOGY", 1, 0, "5101", 120},
};

// One or more of every result kind: the type picks the result database.
const LibItem kRad[] = {
    {"CHEST X-RAY PA", "X-RAY", 1, 1, "5103", 350},
    {"CHEST X-RAY PA AND LATERAL", "X-RAY", 1, 1, "5103", 550},
    {"LUMBOSACRAL SPINE X-RAY AP AND LATERAL", "X-RAY", 1, 1, "5103", 700},
    {"WHOLE ABDOMEN ULTRASOUND", "ULTRASOUND", 1, 1, "5104", 1800},
    {"PELVIC ULTRASOUND", "ULTRASOUND", 1, 1, "5104", 900},
    {"2D ECHO WITH DOPPLER", "2D ECHO", 1, 1, "5105", 3500},
    {"ELECTROCARDIOGRAM (ECG) 12 LEADS", "ECG", 1, 1, "5106", 300},
    {"CT SCAN HEAD PLAIN", "CT-SCAN", 1, 1, "5107", 4500},
    {"MAMMOGRAM BOTH BREASTS", "MAMMOGRAM", 0, 1, "5108", 2000},
};

// Numbered O000001 to O000006; the packages continue this sequence at O000007.
const LibItem kOther[] = {
    {"CONSULTATION FEE", "CONSULTATION", 0, 1, "5109", 300},
    {"MEDICAL CERTIFICATE", "CERTIFICATE", 0, 1, "5111", 100},
    {"ROOM AND BOARD PER DAY", "ROOM AND BOARD", 1, 1, "5112", 1000},
    {"NEBULIZATION", "PROCEDURE", 1, 1, "5114", 250},
    {"WOUND DRESSING", "PROCEDURE", 0, 1, "5114", 200},
    {"SYRINGE 3CC DISPOSABLE", "SUPPLIES", 0, 1, "5113", 15},
};

struct Package {
    const char* description;
    int percentOff;  // the components cost this much less inside the package
    std::vector<const char*> components;  // item codes with their letter
};

// Numbered after the other charges: packages share their code sequence. The first package's
// name fits behind its components' names within 50 characters, the second's does not, so both
// forms of the sale screen's line description show.
const Package kPackages[] = {
    {"PRE-EMPLOYMENT PACKAGE", 10, {"L000001", "L000004", "L000005", "R000001", "O000002"}},
    {"EXECUTIVE CHECK-UP PACKAGE", 15,
     {"L000001", "L000004", "L000006", "L000007", "L000008", "R000001", "R000007", "O000001"}},
};

// ---------------------------------------------------------------------------------------------
// Parties

struct Physician {
    const char* code;
    const char* last;
    const char* first;
    const char* middle;
    const char* practice;
    const char* prcno;
    const char* accredno;
    const char* tinno;
    const char* cellno;
    const char* typecode;
};

// Inserted only where the code is absent, and also looked up by parties() to fill each physician's
// typedesc.
const std::pair<const char*, const char*> kDoctorTypes[] = {
    {"01", "GENERAL PRACTITIONER"}, {"02", "SPECIALIST"}, {"03", "SURGEON"}, {"04", "ANESTHESIOLOGIST"}};

// Each physician also becomes an id in idcodes, described as "LAST, FIRST MIDDLE".
const Physician kPhysicians[] = {
    {"D000001", "SANTOS", "RICARDO", "MANALO", "INTERNAL MEDICINE", "0084512", "1101-0084512-3", "123-456-789-000",
     "(917) 555-0101", "02"},
    {"D000002", "VILLANUEVA", "CARMELITA", "REYES", "PEDIATRICS", "0091237", "1101-0091237-1", "234-567-890-000",
     "(918) 555-0102", "02"},
    {"D000003", "AQUINO", "BENJAMIN", "CRUZ", "GENERAL SURGERY", "0076543", "1101-0076543-9", "345-678-901-000",
     "(919) 555-0103", "03"},
    {"D000004", "LIM", "GRACE", "TAN", "RADIOLOGY", "0102938", "1101-0102938-4", "456-789-012-000",
     "(920) 555-0104", "02"},
    // No middle name: the whole name and the id's description end in a blank, as the editor keeps them.
    {"D000005", "DIZON", "PAOLO", "", "FAMILY MEDICINE", "0115566", "1101-0115566-0", "567-890-123-000",
     "(921) 555-0105", "01"},
    {"D000006", "NAVARRO", "TERESITA", "GOMEZ", "ANESTHESIOLOGY", "0067788", "1101-0067788-2", "678-901-234-000",
     "(922) 555-0106", "04"},
};

const std::pair<const char*, const char*> kPartyTypes[] = {{"01", "COMPANY"}, {"02", "INSURANCE"}};

// hidden is written to xChargeTo.hidden as a 0/1 flag.
struct Party {
    const char* code;
    const char* description;
    const char* typecode;
    int hidden;
};

// C000000 and C000001 are reserved codes.
const Party kParties[] = {
    {"C000002", "MEDILINK HEALTH PLANS INC.", "02", 0},
    {"C000003", "CAREPLUS HMO CORPORATION", "02", 0},
    {"C000004", "LINGAP HEALTH SYSTEMS INC.", "02", 0},
    {"C000005", "SAN ISIDRO RICE MILL CORPORATION", "01", 0},
    {"C000006", "BAYANIHAN BPO SERVICES INC.", "01", 0},
    // Hidden: kept for its history, not offered at the cashier.
    {"C000007", "UNITED PROVIDENT HEALTH CARE", "02", 1},
};

struct Supplier {
    const char* code;
    const char* name;
    const char* address;
    const char* tinno;
    const char* contactno;
};

const Supplier kSuppliers[] = {
    {"S000001", "MEDISUPPLY TRADING CORPORATION", "45 EDSA, MANDALUYONG CITY", "111-222-333-000", "(02) 8555-0191"},
    {"S000002", "LABCHEM DIAGNOSTICS INC.", "12 SHAW BLVD., PASIG CITY", "222-333-444-000", "(02) 8555-0192"},
};

// Each type/name pair is inserted only if the table does not already hold it.
const std::pair<const char*, const char*> kCards[] = {
    {"CREDIT CARD", "AMERICAN EXPRESS"}, {"CREDIT CARD", "JCB"},         {"CREDIT CARD", "MASTERCARD"},
    {"CREDIT CARD", "VISA"},             {"DEBIT CARD", "BANCNET"},      {"DEBIT CARD", "MASTERCARD DEBIT"},
};

// percent goes into xDiscount.discount through money::Round2.
struct Discount {
    const char* code;
    const char* description;
    int percent;
};

// The senior-citizen discount must be the first DISCOUNT/ADD row by code; two-digit codes keep
// the text order and the numeric order the same. Codes of 80 and up are for super users.
const Discount kDiscounts[] = {
    {"01", "DISCOUNT SENIOR CITIZEN", 20}, {"02", "DISCOUNT PERSON WITH DISABILITY", 20},
    {"03", "DISCOUNT EMPLOYEE", 10},       {"04", "DISCOUNT PROMO", 5},
    {"05", "ADD EMERGENCY SURCHARGE", 10}, {"06", "ADD HOLIDAY SURCHARGE", 5},
    {"80", "DISCOUNT MANAGEMENT", 50},
};

// ---------------------------------------------------------------------------------------------
// Clients and the clinic

struct Client {
    const char* accno;
    const char* last;
    const char* first;
    const char* middle;
    const char* birthdate;  // ISO; empty: birthMonthsAgo counts back from today
    // Used only when birthdate is empty: T000003 is born four months before the day the data is
    // written.
    int birthMonthsAgo;
    const char* civil;
    const char* sex;
    const char* street;
    const char* barangay;
    const char* city;
    const char* province;
    const char* zip;
    const char* cell;
    // Written into the Patient landline column.
    const char* referrer;
    const char* opdindex;
    const char* encoder;
};

const Client kClients[] = {
    // Walk-in clients drawn by the cashier: temporary accounts, the first one is T000000.
    {"T000000", "DELA CRUZ", "JUAN", "SANTOS", "1985-06-15", 0, "MARRIED", "MALE", "BLK 5 LOT 12", "SAN ANTONIO",
     "SAN PEDRO", "LAGUNA", "4023", "(917) 555-0142", "", "0000000", "cashier"},
    // A senior citizen: her zip field holds the senior-citizen number.
    {"T000001", "REYES", "MARIA", "SOTTO", "1950-02-20", 0, "WIDOW", "FEMALE", "123 RIZAL ST.", "POBLACION",
     "SANTA ROSA", "LAGUNA", "0451237", "(918) 555-0177", "DR. RICARDO M. SANTOS", "0000000", "cashier"},
    {"T000002", "SANTOS", "PEDRO", ".", "1999-11-03", 0, "SINGLE", "MALE", "PUROK 2", "MAMATID", "CABUYAO",
     "LAGUNA", "4025", "(919) 555-0123", "SAN ISIDRO RICE MILL CORPORATION", "0000000", "cashier"},
    {"T000003", "GARCIA", "MIGUEL", "LOPEZ", "", 4, "SINGLE", "MALE", "45 MABINI ST.", "DITA", "SANTA ROSA",
     "LAGUNA", "4026", "(917) 555-0199", "DR. CARMELITA R. VILLANUEVA", "0000000", "cashier"},
    // Clinic clients: numbered by the clinic.
    {"H000001", "GARCIA", "ANA", "LOPEZ", "1990-04-08", 0, "MARRIED", "FEMALE", "45 MABINI ST.", "DITA",
     "SANTA ROSA", "LAGUNA", "4026", "(917) 555-0198", "DR. RICARDO M. SANTOS", "0001024", "secretary"},
    {"H000002", "MENDOZA", "ROBERTO", "FLORES", "1972-09-30", 0, "MARRIED", "MALE", "78 BONIFACIO AVE.",
     "PULO", "CABUYAO", "LAGUNA", "4025", "(920) 555-0111", "DR. PAOLO DIZON", "0001025", "secretary"},
    {"H000003", "BAUTISTA", "LUZVIMINDA", "RAMOS", "1958-12-01", 0, "WIDOW", "FEMALE", "9 LUNA ST.",
     "MALABAN", "BINAN", "LAGUNA", "0398812", "(921) 555-0155", "DR. BENJAMIN C. AQUINO", "0000877", "secretary"},
};

// daysAgo sets DateIn counted back from today; current = 1 marks the room the case is in now.
struct Stay {
    const char* roomCode;
    const char* roomNo;
    const char* bedNo;
    int daysAgo;
    const char* timeIn;
    int current;
};

struct ClinicCase {
    const char* caseNo;
    const char* accno;
    int discharged;
    int dischargedDaysAgo;
    const char* admitCode;
    const char* admitDesc;
    const char* physicianCode;
    const char* physician;
    const char* complaint;
    const char* diagnosis;
    const char* hmo;  // charged party, or empty
    std::vector<Stay> stays;
};

const ClinicCase kCases[] = {
    // Admitted two days ago, moved from the ward to a private room: priced at the private rates.
    {"IP-0000001", "H000001", 0, 0, "IP", "IN-PATIENT", "D000001", "DR. RICARDO M. SANTOS",
     "FEVER AND PRODUCTIVE COUGH FOR 3 DAYS", "COMMUNITY-ACQUIRED PNEUMONIA, MODERATE RISK", "C000002",
     {{"03", "105", "C", 3, "21:40:00", 0}, {"01", "201", "A", 2, "10:05:00", 1}}},
    // Seen at the out-patient department today: priced at the OPD rates.
    {"OP-0000001", "H000002", 0, 0, "OP", "OUT-PATIENT", "D000005", "DR. PAOLO DIZON",
     "RIGHT UPPER QUADRANT PAIN", "T/C CHOLELITHIASIS", "", {{"98", "OPD-2", "", 0, "08:45:00", 1}}},
    // Discharged last week: her names are locked in the editor and she buys at cash prices.
    {"IP-0000002", "H000003", 1, 7, "IP", "IN-PATIENT", "D000003", "DR. BENJAMIN C. AQUINO",
     "INFECTED WOUND, LEFT FOOT", "DIABETIC FOOT INFECTION", "", {{"02", "302", "B", 12, "14:20:00", 1}}},
};

// qty is stored through money::Round2; units is free text.
struct OrderLine {
    const char* code;
    double qty;
    const char* units;
};

struct Order {
    const char* accno;
    const char* remarks;
    std::vector<OrderLine> lines;
};

// Priced at the rates of the client's current room.
const Order kOrders[] = {
    {"H000001", "ADMITTING ORDERS - DR. RICARDO M. SANTOS",
     {{"L000001", 1, "PROC"}, {"L000006", 1, "PROC"}, {"L000008", 1, "PROC"}, {"R000001", 1, "PROC"},
      {"R000007", 1, "PROC"}, {"O000004", 2, "PROC"}, {"O000006", 3, "PCS"}}},
    {"H000002", "OPD ORDERS - DR. PAOLO DIZON",
     {{"L000001", 1, "PROC"}, {"L000009", 1, "PROC"}, {"R000004", 1, "PROC"}}},
};

// ---------------------------------------------------------------------------------------------
// Tutorial pages. The page pictures are drawn here with a small block font: a set-up tool has no
// font machinery to lean on.

struct Topic {
    // Each inner list is the lines of one page picture, drawn one text row per entry.
    const char* name;
    std::vector<std::vector<const char*>> pages;
};

const Topic kTopics[] = {
    {"LOGGING IN",
     {{"1. START THE CASHIER PROGRAM.", "2. TYPE YOUR USER NAME AND PASSWORD.", "3. PRESS ENTER OR F5 TO LOG IN."},
      {"A CASHIER NEEDS THE CASHIER RIGHT", "(LETTER D) AND AN ACCOUNT AT THIS", "BRANCH. ASK YOUR ADMINISTRATOR."}}},
    {"RECORDING A CASH SALE",
     {{"1. CHOOSE THE CLIENT, OR F3 TO ADD ONE.", "2. F1 OPENS THE ITEM SEARCH.",
       "3. TYPE A PART OF THE NAME, E.G. CBC.", "4. ENTER THE QUANTITY, F8 ADDS IT."},
      {"F4 = EDIT QTY", "F5 = EDIT AMOUNT", "F6 = ITEM DISCOUNT", "F7 = GROSS DISCOUNT",
       "THE FIRST DISCOUNT IN THE LIST IS", "THE SENIOR CITIZEN DISCOUNT."},
      {"5. PAY BY CASH, CARD OR CHECK.", "6. THE TENDERED AMOUNT MUST COVER", "   THE NET AMOUNT DUE."}}},
    {"CLINIC PAYMENT ORDERS",
     {{"CLIENTS WITH ORDERS FROM THE CLINIC", "SHOW <CLICK BUTTON> IN THE CLIENT LIST.",
       "F4 ON THE CLIENT LOADS THE ORDERS."},
      {"IN THE SALE SCREEN F10 LOADS THEM.", "PAID ORDERS ARE REMOVED AFTER THE SALE."}}},
    {"ADDING A NEW CLIENT",
     {{"1. F3 IN THE CLIENT LIST ADDS A CLIENT.", "2. FILL IN NAME, BIRTHDATE, ADDRESS.",
       "3. F1 PASTES AN ID PICTURE.", "4. F2 SAVES THE CLIENT."}}},
};

// 5x7 glyphs, one byte per row, bit 4 the leftmost column.
const QHash<QChar, std::array<quint8, 7>>& glyphs()
{
    // Built once on first use; a character missing from this table leaves a blank cell where it
    // would be drawn.
    static const QHash<QChar, std::array<quint8, 7>> g = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
        {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
        {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
        {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
        {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
        {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    };
    return g;
}

// Clipped to the image on every side, so text near an edge never writes outside the picture; it
// writes QRgb values straight into the scan lines, which fits the 32-bit format writePage uses.
void fillRect(QImage& img, int x, int y, int w, int h, QRgb colour)
{
    for (int row = qMax(0, y); row < qMin(img.height(), y + h); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = qMax(0, x); col < qMin(img.width(), x + w); ++col)
            line[col] = colour;
    }
}

// Each glyph is 5 x 7 cells, each cell a scale x scale square; lower case is drawn as upper case.
// At scale 4 a glyph is 20 x 28 pixels.
void drawText(QImage& img, int x, int y, const QString& text, int scale, QRgb colour)
{
    const auto& g = glyphs();
    for (const QChar ch : text) {
        const auto it = g.constFind(ch.toUpper());
        if (it != g.constEnd()) {
            // Column 0 tests 0x10 and column 4 tests 0x01, so the leftmost column comes from bit
            // 4.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if ((*it)[row] & (0x10 >> col))
                        fillRect(img, x + col * scale, y + row * scale, scale, scale, colour);
        }
        // Six cells per character leave one empty column between glyphs; a space, or any character
        // the table lacks, still moves on by this much.
        x += 6 * scale;
    }
}

bool writePage(const QString& path, const QString& title, int page, int pages, const std::vector<const char*>& lines)
{
    QImage img(1280, 720, QImage::Format_RGB32);
    img.fill(qRgb(0xEE, 0xF2, 0xF8));
    // Title band 120 pixels high; the scale-6 title is 42 pixels tall, so y = 39 centres it: (120
    // - 42) / 2.
    fillRect(img, 0, 0, 1280, 120, qRgb(0x00, 0x00, 0x80));
    drawText(img, 48, 39, title, 6, qRgb(0xFF, 0xFF, 0xFF));
    int y = 180;
    for (const char* line : lines) {
        drawText(img, 64, y, u(line), 4, qRgb(0x20, 0x20, 0x20));
        y += 64;
    }
    const QString foot = QStringLiteral("PAGE %1 OF %2").arg(page).arg(pages);
    // Right-aligned 48 pixels from the edge at 18 pixels per character: "PAGE 1 OF 3" is 11
    // characters, 198 pixels, so it starts at x = 1280 - 48 - 198 = 1034.
    drawText(img, 1280 - 48 - foot.size() * 18, 720 - 60, foot, 3, qRgb(0x00, 0x00, 0x80));
    // False when the JPEG cannot be saved; tutorial() then leaves that page out.
    return img.save(path, "JPG", 80);
}

// ---------------------------------------------------------------------------------------------

struct Files {
    QString server;  // with trailing '/'
    QString systemDb;
    // Alias to file path for the write transaction; the aliases are the {lib}, {pack}, {main} and
    // other prefixes in this file's SQL.
    db::WriteTx::Files data;
};

// Every file is checked before any is opened, and all missing paths are named in one error.
Files filesOf(const QString& serverDir)
{
    Files f;
    f.server = WithSlash(serverDir);
    f.systemDb = f.server + rel::SystemDb;
    using files::Db;
    f.data = {{QStringLiteral("lib"), files::PathIn(f.server, Db::Library)},
              {QStringLiteral("pack"), files::PathIn(f.server, Db::Packages)},
              {QStringLiteral("main"), files::PathIn(f.server, Db::MainData)},
              {QStringLiteral("acct"), files::PathIn(f.server, Db::MainAcct)},
              {QStringLiteral("charge"), files::PathIn(f.server, Db::ClinicOrders)},
              {QStringLiteral("chat"), f.server + rel::ChatDb},
              {QStringLiteral("tut"), f.server + rel::TutorialDb}};
    QStringList missing;
    if (!QFileInfo(f.systemDb).isFile())
        missing << f.systemDb;
    for (const auto& [alias, path] : f.data)
        if (!QFileInfo(path).isFile())
            missing << path;
    if (!missing.isEmpty())
        throw SetupError(("not a server folder made by init, missing: " + missing.join(QStringLiteral(", "))).toStdString());
    return f;
}

// Refuses a server whose library, clients or ids are not empty: the demo's numbers, the senior
// discount's place and the consistency between the files hold only on a fresh server, and a
// second run must not add the demo twice.
void requireFreshServer(db::WriteTx& tx)
{
    // The reserved codes C000000 and C000001 are not counted in xChargeTo and idcodes, so their
    // presence does not make a fresh server look used.
    static const std::pair<const char*, const char*> kTables[] = {
        {"xLabCode", "SELECT count(*) FROM {lib}.xLabCode"},
        {"xRadioCode", "SELECT count(*) FROM {lib}.xRadioCode"},
        {"xOtherCode", "SELECT count(*) FROM {lib}.xOtherCode"},
        {"xDiscount", "SELECT count(*) FROM {lib}.xDiscount"},
        {"xDoctors", "SELECT count(*) FROM {lib}.xDoctors"},
        {"xSuppliers", "SELECT count(*) FROM {lib}.xSuppliers"},
        {"xChargeTo", "SELECT count(*) FROM {lib}.xChargeTo WHERE code NOT IN ('C000000', 'C000001')"},
        {"packages", "SELECT count(*) FROM {pack}.packages"},
        {"Patient", "SELECT count(*) FROM {main}.Patient"},
        {"ClinicRecords", "SELECT count(*) FROM {main}.ClinicRecords"},
        {"idcodes", "SELECT count(*) FROM {acct}.idcodes WHERE code NOT IN ('C000000', 'C000001')"},
        {"items", "SELECT count(*) FROM {charge}.items"},
    };
    for (const auto& [table, sql] : kTables) {
        // The first table with rows stops everything, and its name and count go into the error.
        const int n = tx.value(u(sql)).toInt();
        if (n > 0) {
            throw SetupError(QStringLiteral("demo data goes only onto a fresh server made by init, and %1 already has "
                                            "%2 row(s) (demo data added before?); nothing added")
                                 .arg(u(table))
                                 .arg(n)
                                 .toStdString());
        }
    }
}

// Takes the first xCorp row by rowid; a missing or empty branch code throws.
QString branchOf(const QString& systemDb)
{
    db::Connection c = db::Connection::open(systemDb, true);
    const QString branch = c.value(QStringLiteral("SELECT branchcode FROM xCorp ORDER BY rowid LIMIT 1")).toString();
    if (branch.isEmpty())
        throw SetupError("the server has no branch in xCorp (run init first)");
    return branch;
}

// Each user is checked on its own, so a run where some demo users already exist creates only the
// missing ones.
void addUsers(const QString& systemDb)
{
    const QString branch = branchOf(systemDb);
    for (const DemoUser& du : kUsers) {
        bool exists = false;
        {
            // The block ends this connection's lifetime before CreateUser works on the same
            // database.
            db::Connection c = db::Connection::open(systemDb, true);
            exists = c.value(QStringLiteral("SELECT count(*) FROM xPersonnel WHERE description = ?"), {u(du.name)}).toInt() > 0;
        }
        if (!exists)
            CreateUser(systemDb, u(du.name), u(du.fullName), u(kDemoPassword), u(du.letters), branch);
    }
}

// Writes the whole demo through one transaction. library() fills rates_ and items_, which
// packages() and orders() read, and clinic() fills currentRoom_, which orders() reads, so write()
// must keep its order.
class DemoWriter {
public:
    DemoWriter(db::WriteTx& tx, const QString& server) : tx_(tx), server_(server), today_(clock::Today()) {}

    void write()
    {
        // Room, doctor and party types come first, as the rows written after them name these
        // codes.
        types();
        // The letter keys rates_ and items_ (e.g. "L000001"); the tables themselves hold the code
        // without it.
        library(QStringLiteral("L"), QStringLiteral("xLabCode"), QStringLiteral("xLabRate"), kLab, std::size(kLab));
        library(QStringLiteral("R"), QStringLiteral("xRadioCode"), QStringLiteral("xRadioRate"), kRad, std::size(kRad));
        library(QStringLiteral("O"), QStringLiteral("xOtherCode"), QStringLiteral("xOtherRate"), kOther, std::size(kOther));
        packages();
        discountsAndCards();
        parties();
        clients();
        clinic();
        orders();
        // The tutorial is written before the chat, as one chat message names a tutorial topic by
        // its number.
        const int firstTopic = tutorial();
        chat(firstTopic);
    }

private:
    void exec(const char* sql, const QVariantList& params = {}) { tx_.exec(u(sql), params); }

    void idcode(const QString& code, const QString& description)
    {
        exec("INSERT INTO {acct}.idcodes (code, description) VALUES (?, ?)", {code, description});
    }

    void types()
    {
        for (const RoomType& r : kRooms) {
            // Room codes 200 and 98 come from init, so only the wards are added, and existing
            // descriptions are kept.
            exec("INSERT INTO {lib}.xRoomType (code, description) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM {lib}.xRoomType WHERE code = ?)",
                 {u(r.code), u(r.description), u(r.code)});
        }
        for (const auto& [code, desc] : kDoctorTypes) {
            exec("INSERT INTO {lib}.xDoctorType (code, description) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM {lib}.xDoctorType WHERE code = ?)",
                 {u(code), u(desc), u(code)});
        }
        for (const auto& [code, desc] : kPartyTypes) {
            exec("INSERT INTO {lib}.xChargeToType (code, description) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM {lib}.xChargeToType WHERE code = ?)",
                 {u(code), u(desc), u(code)});
        }
    }

    void library(const QString& letter, const QString& table, const QString& rateTable, const LibItem* items, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const LibItem& it = items[i];
            // Codes restart at 000001 in each table; the letter is what keeps L000001 and R000001
            // apart.
            const QString code = sixDigits(int(i) + 1);
            tx_.exec(QStringLiteral("INSERT INTO {lib}.%1 (code, description, typedesc, phic, active, fscode) "
                                    "VALUES (?, ?, ?, ?, ?, ?)")
                         .arg(table),
                     {code, u(it.description), u(it.type), it.phic, it.active, u(it.fscode)});
            // Whole pesos to cents: 250 becomes 25000.
            const Cents cash = Cents(it.cashPesos) * 100;
            for (const RoomType& r : kRooms) {
                // Complete blood count (CBC) at 25000 cents cash: OPD 98 at 90% gives 22500,
                // PRIVATE 01 at 130% gives 32500, SEMI-PRIVATE 02 gives 30000, WARD 03 gives
                // 27500.
                const Cents rate = percentOf(cash, r.percentOfCash);
                rates_[{letter + code, u(r.code)}] = rate;
                tx_.exec(QStringLiteral("INSERT INTO {lib}.%1 (code, roomcode, roomdesc, rates) VALUES (?, ?, ?, ?)")
                             .arg(rateTable),
                         {code, u(r.code), u(r.description), money::ToDouble(rate)});
            }
            // Points into the static table, so the pointer stays valid as long as the program
            // runs.
            items_[letter + code] = &it;
        }
    }

    // The package maker's result: component rows at the package price, the package income
    // account, and the sum as the package's cash and OPD price.
    void packages()
    {
        // Packages take the codes after the last kOther row: 6 + 1, so O000007 and O000008.
        int next = int(std::size(kOther)) + 1;
        for (const Package& p : kPackages) {
            const QString code = sixDigits(next++);
            exec("INSERT INTO {lib}.xOtherCode (code, description, typedesc, phic, active, fscode) "
                 "VALUES (?, ?, 'PACKAGE', 0, 1, '5100')",
                 {code, u(p.description)});
            Cents total = 0;
            for (const char* c : p.components) {
                const QString comp = u(c);
                const LibItem* it = items_.value(comp);
                // A component code that library() never wrote throws, and nothing is committed.
                if (!it)
                    throw SetupError(("demo package names an unknown item " + comp).toStdString());
                // Each component is priced from its cash (room 200) rate less the package's share:
                // CBC 25000 at 90% is 22500. The pre-employment components sum to 22500 + 9000 +
                // 9000 + 31500 + 9000 = 81000 cents.
                const Cents price = percentOf(rates_.value({comp, QStringLiteral("200")}), 100 - p.percentOff);
                total += price;
                exec("INSERT INTO {pack}.packages (packcode, code, description, phic, typedesc, active, fscode, rates) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {code, comp, u(it->description), it->phic, u(it->type), it->active, u(it->fscode),
                      money::ToDouble(price)});
            }
            // A package gets rate rows only for cash and OPD, and is not added to rates_ or
            // items_, so an order naming a package code would throw.
            for (const char* room : {"200", "98"}) {
                exec("INSERT INTO {lib}.xOtherRate (code, roomcode, roomdesc, rates) VALUES (?, ?, ?, ?)",
                     {code, u(room), roomDescription(u(room)), money::ToDouble(total)});
            }
        }
    }

    void discountsAndCards()
    {
        for (const Discount& d : kDiscounts) {
            // Inserted without a presence check: requireFreshServer has already found xDiscount
            // empty, so codes 01 to 80 are the only rows.
            exec("INSERT INTO {lib}.xDiscount (code, description, discount) VALUES (?, ?, ?)",
                 {u(d.code), u(d.description), money::Round2(d.percent)});
        }
        for (const auto& [type, name] : kCards) {
            exec("INSERT INTO {lib}.xCards (cardtype, cardname) SELECT ?, ? WHERE NOT EXISTS "
                 "(SELECT 1 FROM {lib}.xCards WHERE cardtype = ? AND cardname = ?)",
                 {u(type), u(name), u(type), u(name)});
        }
    }

    void parties()
    {
        QMap<QString, QString> doctorTypes;
        for (const auto& [code, desc] : kDoctorTypes)
            doctorTypes[u(code)] = u(desc);
        for (const Physician& d : kPhysicians) {
            // The PTR number is "PTR-" plus the PRC number; prefix, doctor flag and the empty
            // fields are fixed for every physician.
            exec("INSERT INTO {lib}.xDoctors (code, lastname, firstname, middlename, prefix, suffix, practice, prcno, "
                 "ptrno, s2no, accredno, tinno, cellno, landline, pgrno, doctor, typecode, typedesc) "
                 "VALUES (?, ?, ?, ?, 'DR.', '', ?, ?, ?, '', ?, ?, ?, '', '', 1, ?, ?)",
                 {u(d.code), u(d.last), u(d.first), u(d.middle), u(d.practice), u(d.prcno),
                  QStringLiteral("PTR-") + u(d.prcno), u(d.accredno), u(d.tinno), u(d.cellno), u(d.typecode),
                  doctorTypes.value(u(d.typecode))});
            // With an empty middle name, D000005 is described as "DIZON, PAOLO " with the trailing
            // blank.
            idcode(u(d.code), u(d.last) + QStringLiteral(", ") + u(d.first) + QLatin1Char(' ') + u(d.middle));
        }
        QMap<QString, QString> partyTypes;
        for (const auto& [code, desc] : kPartyTypes)
            partyTypes[u(code)] = u(desc);
        for (const Party& p : kParties) {
            // code2 and description2 hold the party's type code and its description.
            exec("INSERT INTO {lib}.xChargeTo (code, description, code2, description2, hidden) VALUES (?, ?, ?, ?, ?)",
                 {u(p.code), u(p.description), u(p.typecode), partyTypes.value(u(p.typecode)), p.hidden});
            idcode(u(p.code), u(p.description));
        }
        for (const Supplier& s : kSuppliers) {
            exec("INSERT INTO {lib}.xSuppliers (code, suppliername, address, tinno, contactno, active) "
                 "VALUES (?, ?, ?, ?, ?, 1)",
                 {u(s.code), u(s.name), u(s.address), u(s.tinno), u(s.contactno)});
            idcode(u(s.code), u(s.name));
        }
    }

    void clients()
    {
        for (const Client& c : kClients) {
            // An empty birthdate string selects the date counted back from today.
            const QString birth = *c.birthdate ? u(c.birthdate) : dates::Iso(today_.addMonths(-c.birthMonthsAgo));
            exec("INSERT INTO {main}.Patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                 "streetno, barangay, muncity, province, zipno, cellno, landline, picpath, opdindex, encoder) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {u(c.accno), u(c.last), u(c.first), u(c.middle), birth, u(c.civil), u(c.sex), u(c.street),
                  u(c.barangay), u(c.city), u(c.province), u(c.zip), u(c.cell), u(c.referrer),
                  server_ + rel::IdPics + u(c.accno) + QStringLiteral(".jpg"), u(c.opdindex), u(c.encoder)});
            // Described as "LAST, FIRST (MIDDLE)", e.g. "DELA CRUZ, JUAN (SANTOS)".
            idcode(u(c.accno),
                   u(c.last) + QStringLiteral(", ") + u(c.first) + QStringLiteral(" (") + u(c.middle) + QLatin1Char(')'));
        }
    }

    // Linear search of kRooms; an unknown code gives an empty description.
    QString roomDescription(const QString& code) const
    {
        for (const RoomType& r : kRooms)
            if (u(r.code) == code)
                return u(r.description);
        return {};
    }

    void clinic()
    {
        for (const ClinicCase& k : kCases) {
            exec("INSERT INTO {main}.ClinicRecords (CaseNo, AccNo, Discharged, AdmitCode, AdmitDesc, PhysicianDesc, "
                 "Complaint, Diagnosis, Encoder, Maternity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'secretary', 'NO')",
                 {u(k.caseNo), u(k.accno), k.discharged, u(k.admitCode), u(k.admitDesc), u(k.physician),
                  u(k.complaint), u(k.diagnosis)});
            for (const Stay& s : k.stays) {
                // Current is quoted because CURRENT is an SQL keyword.
                exec("INSERT INTO {main}.ClinicRooms (CaseNo, RoomCode, RoomDesc, \"Current\", RoomNo, Bedno, DateIn, "
                     "TimeIn) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {u(k.caseNo), u(s.roomCode), roomDescription(u(s.roomCode)), s.current, u(s.roomNo), u(s.bedNo),
                      dates::Iso(today_.addDays(-s.daysAgo)), u(s.timeIn)});
                // Only the current stay of an open case counts: H000001 maps to 01 and H000002 to
                // 98, while discharged H000003 gets no entry.
                if (s.current && !k.discharged)
                    currentRoom_[u(k.accno)] = u(s.roomCode);
            }
            if (k.discharged) {
                // The discharge date is dischargedDaysAgo before today: seven days for IP-0000002.
                exec("INSERT INTO {main}.ClinicDischarge (CaseNo, CaseCode, DateDischarge) VALUES (?, ?, ?)",
                     {u(k.caseNo), u(k.admitCode), dates::Iso(today_.addDays(-k.dischargedDaysAgo))});
            }
            // Only the physician's code is written to this row, not the case number.
            exec("INSERT INTO {main}.clinicdoctors (doccode) VALUES (?)", {u(k.physicianCode)});
            // An empty hmo string means no charged party, so no cliniccharge row.
            if (*k.hmo)
                exec("INSERT INTO {main}.cliniccharge (agencycode) VALUES (?)", {u(k.hmo)});
        }
    }

    void orders()
    {
        for (const Order& o : kOrders) {
            // A client without an open case is priced at the cash room 200.
            const QString room = currentRoom_.value(u(o.accno), QStringLiteral("200"));
            for (const OrderLine& l : o.lines) {
                const QString code = u(l.code);
                const LibItem* it = items_.value(code);
                // Both the item and a rate for that room must exist, or the whole demo is refused.
                if (!it || !rates_.contains({code, room}))
                    throw SetupError(("demo order names an item without a price: " + code).toStdString());
                // H000001 is in room 01, so its CBC line costs 25000 at 130% = 32500 cents,
                // written as 325.0.
                const double price = money::ToDouble(rates_.value({code, room}));
                // price and origprice are the same room rate, both discounts zero, and genericdesc
                // takes the item's type.
                exec("INSERT INTO {charge}.items (accno, code, description, genericdesc, qty, units, price, discount, "
                     "overdisc, origprice, remarks) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)",
                     {u(o.accno), code, u(it->description), u(it->type), money::Round2(l.qty), u(l.units), price, price,
                      u(o.remarks)});
            }
        }
    }

    // Topics and pages numbered after what the tutorial already holds. A page picture is named
    // by topic number and page order; a file of that name that another page uses is never
    // overwritten (the page is left out instead).
    int tutorial()
    {
        // coalesce makes an empty tutorial start at topic 1 and order 1.
        int topic = tx_.value(QStringLiteral("SELECT coalesce(max(numz), 0) FROM {tut}.topicz")).toInt() + 1;
        int order = tx_.value(QStringLiteral("SELECT coalesce(max(ordz), 0) FROM {tut}.contentz")).toInt() + 1;
        const int first = topic;
        const QString folder = server_ + QStringLiteral("Tarnholt/");
        for (const Topic& t : kTopics) {
            exec("INSERT INTO {tut}.topicz (namez, numz) VALUES (?, ?)", {u(t.name), topic});
            const int pages = int(t.pages.size());
            // order advances for every page, skipped ones too, so a left-out page leaves a gap in
            // ordz.
            for (int p = 0; p < pages; ++p, ++order) {
                // Topic and order are joined with no separator, so topic 1, order 12 and topic 11,
                // order 2 both give "112.jpg"; the check that follows keeps one page from taking
                // another's picture.
                const QString pic = QString::number(topic) + QString::number(order) + QStringLiteral(".jpg");
                const bool taken =
                    tx_.value(QStringLiteral("SELECT count(*) FROM {tut}.contentz WHERE picz = ?"), {pic}).toInt() > 0;
                // A page whose picture is taken or cannot be saved gets no contentz row; its topic
                // row is still written.
                if (taken || !writePage(folder + pic, u(t.name), p + 1, pages, t.pages[size_t(p)]))
                    continue;
                exec("INSERT INTO {tut}.contentz (picz, numz, ordz) VALUES (?, ?, ?)", {pic, topic, order});
            }
            ++topic;
        }
        return first;
    }

    void chat(int tutorialTopic)
    {
        // Prefixes the join and quit lines below.
        const QChar mark(0x00BA);
        struct Line {
            int daysAgo;
            const char* time;
            const char* user;
            QString text;
        };
        // daysAgo 1 is yesterday and 0 is today; each line's time is on that day.
        const std::vector<Line> lines = {
            {1, "07:58:10", "supervisor", QString(mark) + QStringLiteral("JOINsupervisor joined the chatroom...")},
            {1, "08:02:31", "supervisor", QStringLiteral("Good morning everyone. The ward room rates are now in the library.")},
            {1, "08:05:02", "cashier", QStringLiteral("Noted, thank you.")},
            {1, "17:01:45", "cashier", QString(mark) + QStringLiteral("QUITcashier left the chatroom...")},
            {0, "08:15:20", "labtech", QStringLiteral("@cashier Please send the CBC request of GARCIA, ANA to the laboratory.")},
            {0, "08:20:05", "supervisor", QStringLiteral("New staff: please read the tutorial on recording a cash sale.")},
            {0, "08:20:40", "supervisor",
             QStringLiteral("<Click this Message to View Online Tutorial No. %1>").arg(tutorialTopic + 1)},
        };
        for (const Line& l : lines) {
            // The time is parsed from "HH:mm:ss" and combined with the day to make the stored
            // date-time.
            const QDateTime at(today_.addDays(-l.daysAgo), QTime::fromString(u(l.time), QStringLiteral("HH:mm:ss")));
            exec("INSERT INTO {chat}.chatz (datez, userz, messagez) VALUES (?, ?, ?)",
                 {dates::IsoDateTime(at), u(l.user), l.text});
        }
        // Marks two demo users as online in the chat.
        for (const char* user : {"labtech", "supervisor"})
            exec("INSERT INTO {chat}.onlinez (userz) VALUES (?)", {u(user)});
    }

    db::WriteTx& tx_;
    QString server_;
    QDate today_;
    QMap<std::pair<QString, QString>, Cents> rates_;  // (item code with letter, room code)
    // Lettered code to its row in the static tables; packages() and orders() use it for
    // descriptions, flags and types.
    QMap<QString, const LibItem*> items_;
    QMap<QString, QString> currentRoom_;  // client -> room of the open case
};

}  // namespace

// Makes only the users, with no check that the server is fresh.
void AddDemoUsers(const QString& serverDir)
{
    addUsers(filesOf(serverDir).systemDb);
}

void AddDemoData(const QString& serverDir)
{
    const Files f = filesOf(serverDir);
    // Refuse before the users are made: demo users with a known password belong on a demo server only.
    {
        // The probe transaction is never committed; it only decides whether to go on before any
        // user is created.
        db::WriteTx probe(f.data);
        requireFreshServer(probe);
    }
    // Users are written to the system database outside the data transaction, so a later failure
    // leaves them in place.
    addUsers(f.systemDb);
    db::WriteTx tx(f.data);
    // Checked again inside the transaction that writes, so the check and the inserts see the same
    // state.
    requireFreshServer(tx);
    DemoWriter(tx, f.server).write();
    // Nothing of the demo data is committed before this line; if write() throws, the commit is
    // never reached.
    tx.commit();
}

}  // namespace tarn::setup
