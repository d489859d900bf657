/*
 * Seeds a sandbox for sale tests with direct inserts. saleLibrary fills item codes, room rates,
 * room types, discounts, cards, charge-to accounts and one package. saleClients adds three
 * clients, the clinic cases and rooms that tell a ward client from a cash client, and the pending
 * clinic orders of a third. Neither function reads what the other writes. The three account
 * constants name the clients that tests open the sale screen for.
 */
#pragma once
// A small library, clients with and without a clinic stay, a package, discounts, cards,
// companies and clinic orders: what a sale needs to be made from start to end.

#include "support/testkit.h"

namespace tarn::test {

inline const QString kWardClient = QStringLiteral("H000001");   // undischarged case in room 98 (OPD)
inline const QString kCashClient = QStringLiteral("T000001");   // only a discharged case: cash
inline const QString kOrdersClient = QStringLiteral("H000002"); // has clinic orders

inline void saleLibrary(const Sandbox& box)
{
    // The rows cover several cases: 100004 is inactive, 100005 has no income account, 100006's
    // description holds %, _ and a backtick (the first two are SQL LIKE wildcards), 100003 has no
    // rate row, and 100007 has only a cash rate.
    box.exec(kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                        "('100001','CBC','HEMATOLOGY',1,'5101'), ('100002','PLATELET COUNT','HEMATOLOGY',1,'5101'), "
                        "('100003','URINALYSIS','CLINICAL MICROSCOPY',1,'5101'), "
                        "('100004','OLD TEST','HEMATOLOGY',0,'5101'), ('100005','NO ACCOUNT TEST','HEMATOLOGY',1,''), "
                        "('100006','100% PURE_TEST O`NEIL','HEMATOLOGY',1,'5101'), "
                        "('100007','FBS','CLINICAL CHEMISTRY',1,'5101')");
    box.exec(kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                        "('200001','CHEST PA','X-RAY',1,'5103'), ('200002','WHOLE ABDOMEN','ULTRASOUND',1,'5104')");
    box.exec(kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                        "('300001','MEDICAL CERTIFICATE','CERTIFICATES',1,'5111'), "
                        "('300002','EXECUTIVE CHECK-UP','PACKAGE',1,'5114'), ('300003','SYRINGE','SUPPLIES',1,'5113')");
    // Rates are keyed by item code and room code, with room 200 CASH and room 98 OPD. For example,
    // CBC is 250 in cash and 300 for OPD.
    box.exec(kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES "
                        "('100001','200','CASH',250), ('100001','98','OPD',300), ('100002','200','CASH',180), "
                        "('100002','98','OPD',200), ('100006','200','CASH',99.5), ('100007','200','CASH',120)");
    box.exec(kTarnFile, "INSERT INTO xRadioRate (code, roomcode, roomdesc, rates) VALUES "
                        "('200001','200','CASH',450), ('200001','98','OPD',500), ('200002','200','CASH',1200)");
    box.exec(kTarnFile, "INSERT INTO xOtherRate (code, roomcode, roomdesc, rates) VALUES "
                        "('300001','200','CASH',100), ('300001','98','OPD',120), ('300002','200','CASH',2500), "
                        "('300003','200','CASH',15.25)");
    // Room 98 is not among these room types, although the rates and the ward client's current room
    // use it.
    box.exec(kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05','WARD'), ('99','HIDDEN ROOM')");
    // Most descriptions start with DISCOUNT or ADD; 04 starts with neither, and 09 is at 100.
    box.exec(kTarnFile, "INSERT INTO xDiscount (code, description, discount) VALUES ('01','DISCOUNT SENIOR CITIZEN',20), "
                        "('02','DISCOUNT EMPLOYEE',10), ('03','ADD RUSH FEE',10), ('04','PROMO NOT LISTED',50), ('09','DISCOUNT FULL',100)");
    box.exec(kTarnFile, "INSERT INTO xCards (cardtype, cardname) VALUES ('VISA','BDO'), ('VISA','BPI'), ('MASTERCARD','METROBANK')");
    // C000125 is the only hidden entry.
    box.exec(kTarnFile, "INSERT INTO xChargeTo (code, description, description2, hidden) VALUES "
                        "('C000123','ACME MINING','COMPANY',0), ('C000124','BLUE SHIELD','INSURANCE',0), "
                        "('C000125','GONE CORP','COMPANY',1), ('C000126','DR. HMO','DOCTOR',0)");
    // The package's lines carry lettered codes and rates below the cash rates of the same items
    // (200 against 250, and 400 against 450), plus an inactive line.
    box.exec(kTarnPack, "INSERT INTO packages (packcode, code, description, typedesc, active, rates) VALUES "
                        "('300002','L100001','CBC','HEMATOLOGY',1,200), "
                        "('300002','R200001','CHEST PA','X-RAY',1,400), "
                        "('300002','L100004','OLD TEST','HEMATOLOGY',0,75)");
}

// Every client gets the same middle name, address, status and phones. The landline column holds a
// referrer-like name. zip defaults to empty.
inline void saleClient(const Sandbox& box, const QString& accno, const QString& last, const QString& first,
                       const QString& zip = {}, const QString& birth = QStringLiteral("1980-01-01"))
{
    box.exec(kMainData,
             "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, streetno, barangay, "
             "muncity, province, zipno, cellno, landline, encoder) VALUES (?, ?, ?, 'M.', ?, 'SINGLE', 'MALE', '1', 'B', "
             "'TOWN', 'PROV', ?, '0917', 'DR. REYES', 'admin')",
             {accno, last, first, birth, zip});
}

inline void saleClients(const Sandbox& box)
{
    // The ward client alone has a zip value and an earlier birth date.
    saleClient(box, kWardClient, QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SC-0042"),
               QStringLiteral("1950-06-01"));
    saleClient(box, kCashClient, QStringLiteral("SANTOS"), QStringLiteral("ANA"));
    saleClient(box, kOrdersClient, QStringLiteral("REYES"), QStringLiteral("PEDRO"));
    // Case OP-0000001 is open for the ward client; the cash client's only case is discharged.
    box.exec(kMainData, "INSERT INTO ClinicRecords (CaseNo, AccNo, Discharged) VALUES ('OP-0000001', ?, 0), "
                        "('IP-0000002', ?, 1)",
             {kWardClient, kCashClient});
    // The open case has two rooms, and only the OPD room 98 is current. The discharged case's
    // current room is the ward.
    box.exec(kMainData, "INSERT INTO ClinicRooms (CaseNo, RoomCode, RoomDesc, \"Current\") VALUES "
                        "('OP-0000001','05','WARD',0), ('OP-0000001','98','OPD',1), ('IP-0000002','05','WARD',1)");
    // The orders client's two pending items: one CBC at 250, and three syringes at 15.25, 45.75 in
    // all.
    box.exec(kTarnCharge, "INSERT INTO items (accno, code, description, genericdesc, qty, units, price, discount, overdisc, "
                          "origprice, remarks) VALUES "
                          "(?, 'L100001','CBC','HEMATOLOGY',1,'PROC',250,0,0,250,'FROM DR. LIM'), "
                          "(?, 'O300003','SYRINGE','SUPPLIES',3,'PCS',15.25,0,0,15.25,'')",
             {kOrdersClient, kOrdersClient});
}

}  // namespace tarn::test
