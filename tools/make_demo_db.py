#!/usr/bin/env python3
"""Writes the SQL that fills a demo database of the care-billing product.

The output is meant for isql-fb with the UTF8 client character set, run on a
database that already holds the product's tables (sql/product_schema.sql):

    make_demo_db.py --patients 200 | isql-fb -b -q -ch UTF8 127.0.0.1:/path/demo.fdb

It creates one CLAIM_DETAIL_TEXT_<year> table per fiscal year (April to March,
named by the year it starts in) that the claims reach, and fills providers,
patients, claims for the last 14 billing months, their claim detail texts and
self-pay details.  The same seed and day give the same data.  Every text can
be stored in a SJIS_0208 database.
"""

import argparse
import datetime
import random
import sys

BILLING_MONTHS = 14

# Items of a claim form in the detail text tables; the first four are the
# amounts billed for care provided.
CARE_AMOUNT_ITEMS = (201035, 201041, 201047, 201053)
ITEM_TOTAL_UNITS = 201011
ITEM_BENEFIT_RATE = 201017
ITEM_INSURER_AMOUNT = 201029

FAMILY_NAMES = [
    ("佐藤", "さとう"), ("鈴木", "すずき"), ("高橋", "たかはし"), ("田中", "たなか"),
    ("伊藤", "いとう"), ("渡辺", "わたなべ"), ("山本", "やまもと"), ("中村", "なかむら"),
    ("小林", "こばやし"), ("加藤", "かとう"), ("吉田", "よしだ"), ("山田", "やまだ"),
    ("佐々木", "ささき"), ("山口", "やまぐち"), ("松本", "まつもと"), ("井上", "いのうえ"),
    ("木村", "きむら"), ("林", "はやし"), ("斎藤", "さいとう"), ("清水", "しみず"),
    ("山崎", "やまざき"), ("森", "もり"), ("池田", "いけだ"), ("橋本", "はしもと"),
    ("阿部", "あべ"), ("石川", "いしかわ"), ("山下", "やました"), ("中島", "なかじま"),
    ("石井", "いしい"), ("小川", "おがわ"), ("前田", "まえだ"), ("岡田", "おかだ"),
    ("長谷川", "はせがわ"), ("藤田", "ふじた"), ("後藤", "ごとう"), ("近藤", "こんどう"),
    ("村上", "むらかみ"), ("遠藤", "えんどう"), ("青木", "あおき"), ("坂本", "さかもと"),
    ("福田", "ふくだ"), ("太田", "おおた"), ("西村", "にしむら"), ("藤井", "ふじい"),
    ("金子", "かねこ"), ("岡本", "おかもと"), ("藤原", "ふじわら"), ("中野", "なかの"),
    ("三浦", "みうら"), ("原田", "はらだ"), ("松田", "まつだ"), ("竹内", "たけうち"),
    ("小野", "おの"), ("田村", "たむら"), ("和田", "わだ"), ("石田", "いしだ"),
    ("上田", "うえだ"), ("柴田", "しばた"), ("宮崎", "みやざき"), ("横山", "よこやま"),
    ("高木", "たかぎ"), ("安藤", "あんどう"), ("宮本", "みやもと"), ("大野", "おおの"),
    ("工藤", "くどう"), ("渋谷", "しぶや"), ("菅原", "すがわら"), ("千葉", "ちば"),
    ("桜井", "さくらい"), ("東海林", "しょうじ"), ("一ノ瀬", "いちのせ"), ("五十嵐", "いがらし"),
]

MALE_NAMES = [
    ("正男", "まさお"), ("清", "きよし"), ("茂", "しげる"), ("博", "ひろし"),
    ("勇", "いさむ"), ("実", "みのる"), ("進", "すすむ"), ("一郎", "いちろう"),
    ("勝", "まさる"), ("昭", "あきら"), ("武", "たけし"), ("和夫", "かずお"),
    ("義雄", "よしお"), ("三郎", "さぶろう"), ("健二", "けんじ"), ("幸雄", "ゆきお"),
    ("隆", "たかし"), ("豊", "ゆたか"), ("修", "おさむ"), ("弘之", "ひろゆき"),
    ("辰夫", "たつお"), ("栄吉", "えいきち"), ("徳治", "とくじ"), ("昇", "のぼる"),
]

FEMALE_NAMES = [
    ("和子", "かずこ"), ("幸子", "さちこ"), ("節子", "せつこ"), ("洋子", "ようこ"),
    ("京子", "きょうこ"), ("恵子", "けいこ"), ("美智子", "みちこ"), ("文子", "ふみこ"),
    ("久子", "ひさこ"), ("照子", "てるこ"), ("悦子", "えつこ"), ("静子", "しずこ"),
    ("千代子", "ちよこ"), ("トシ", "とし"), ("ハル", "はる"), ("キヨ", "きよ"),
    ("春子", "はるこ"), ("芳子", "よしこ"), ("信子", "のぶこ"), ("貞子", "さだこ"),
    ("房子", "ふさこ"), ("登美子", "とみこ"), ("ヨシヱ", "よしえ"), ("きく", "きく"),
]

# (name, takes self-pay for meals and daily goods)
PROVIDER_NAMES = [
    ("さくら訪問介護ステーション", False),
    ("ひまわり居宅介護支援事業所", False),
    ("デイサービスセンターあおば", True),
    ("みどり訪問看護ステーション", False),
    ("ショートステイ松風苑", True),
    ("小規模多機能ホームかえで", True),
    ("福祉用具貸与つばさ", False),
    ("通所リハビリテーション陽だまり", True),
    ("訪問入浴サービス〜ゆらり〜", False),
    ("グループホーム桜ヶ丘", True),
]

# A provider that closed: older claims name it, and the billing product
# still lists it under its old name.
CLOSED_PROVIDER = ("1379900017", "あけぼの訪問介護（廃止）", False)

# One EXECUTE BLOCK stays below Firebird 3's limits: 64 KB of statement text
# and 255 table contexts (one per INSERT).
BLOCK_BYTES = 60000
BLOCK_STATEMENTS = 250


def month_add(first_day, months):
    index = first_day.year * 12 + first_day.month - 1 + months
    return datetime.date(index // 12, index % 12 + 1, 1)


def fiscal_year(day):
    return day.year if day.month >= 4 else day.year - 1


def sql_text(value):
    if value is None:
        return "NULL"
    value.encode("shift_jis")  # fails loudly on text SJIS_0208 cannot store
    return "'" + value.replace("'", "''") + "'"


def sql_date(day):
    return "'" + day.isoformat() + "'"


def sql_number(value):
    return "NULL" if value is None else str(value)


class BlockWriter:
    """Groups INSERT statements into EXECUTE BLOCKs of bounded size."""

    def __init__(self, out):
        self.out = out
        self.pending = []
        self.size = 0
        self.rows = 0

    def insert(self, table, values):
        statement = "INSERT INTO %s VALUES (%s);\n" % (table, ",".join(values))
        size = len(statement.encode("utf-8"))
        if self.size + size > BLOCK_BYTES or len(self.pending) == BLOCK_STATEMENTS:
            self.flush()
        self.pending.append(statement)
        self.size += size
        self.rows += 1

    def flush(self):
        if not self.pending:
            return
        self.out.write("EXECUTE BLOCK AS BEGIN\n")
        self.out.writelines(self.pending)
        self.out.write("END^\n")
        self.pending = []
        self.size = 0


class PackedRows:
    """Rows of one table with fixed-width values, sent as text that an
    EXECUTE BLOCK cuts apart and inserts: one statement carries about a
    thousand rows, where INSERT statements would need one each.

    columns: (name, width, SQL type); values are ASCII, None is stored as NULL.
    """

    LITERAL_CHARS = 16000  # a UTF8 string literal holds at most 16383 characters
    DATA_CHARS = 32000     # what one VARCHAR variable holds

    def __init__(self, out, table, columns):
        self.out = out
        self.table = table
        self.columns = columns
        self.row_width = sum(width for _, width, _ in columns)
        self.pending = []
        self.rows = 0

    @staticmethod
    def field(value, width):
        if value is None:
            text = " " * width
        elif isinstance(value, int):
            text = "%0*d" % (width, value)
        else:
            text = str(value)
        if len(text) != width or not text.isascii() or "'" in text:
            raise ValueError("%r does not fit a field of %d" % (value, width))
        return text

    def insert(self, values):
        self.pending.append("".join(self.field(v, c[1]) for v, c in zip(values, self.columns)))
        self.rows += 1
        if (len(self.pending) + 1) * self.row_width > self.DATA_CHARS:
            self.flush()

    def flush(self):
        if not self.pending:
            return
        data = "".join(self.pending)
        literals = " || ".join("'%s'" % data[i:i + self.LITERAL_CHARS]
                               for i in range(0, len(data), self.LITERAL_CHARS))
        offset = 0
        values = []
        for _, width, sql_type in self.columns:
            piece = "SUBSTRING(:S FROM :I + %d FOR %d)" % (offset, width)
            values.append("CAST(NULLIF(%s, '%s') AS %s)" % (piece, " " * width, sql_type))
            offset += width
        self.out.write(
            "EXECUTE BLOCK AS\n"
            "DECLARE S VARCHAR(%d) CHARACTER SET OCTETS;\n"
            "DECLARE I INTEGER = 1;\n"
            "BEGIN\n"
            "  S = %s;\n"
            "  WHILE (I < CHAR_LENGTH(S)) DO BEGIN\n"
            "    INSERT INTO %s (%s)\n    VALUES (%s);\n"
            "    I = I + %d;\n"
            "  END\n"
            "END^\n" % (self.DATA_CHARS, literals, self.table,
                         ", ".join(name for name, _, _ in self.columns),
                         ",\n      ".join(values), self.row_width))
        self.pending = []


class DemoData:
    def __init__(self, patients, seed, today):
        self.rng = random.Random(seed)
        self.patient_count = patients
        self.current_month = today.replace(day=1)
        self.first_month = month_add(self.current_month, -(BILLING_MONTHS - 1))
        self.next_claim_id = 1
        self.claims = []  # (claim_id, patient_id, provider_id, billing month, service month, amount, self_pay)
        self.providers = self.make_providers(patients)

    def make_providers(self, patients):
        count = max(4, min(len(PROVIDER_NAMES), 4 + patients // 800))
        ids = {CLOSED_PROVIDER[0]}
        providers = []
        for name, self_pay in PROVIDER_NAMES[:count]:
            provider_id = "13%08d" % self.rng.randrange(70000000, 79999999)
            while provider_id in ids:
                provider_id = "13%08d" % self.rng.randrange(70000000, 79999999)
            ids.add(provider_id)
            providers.append((provider_id, name, self_pay))
        return providers

    def patient(self, patient_id):
        rng = self.rng
        family, family_kana = rng.choice(FAMILY_NAMES)
        sex = 1 if rng.random() < 0.4 else 2
        first, first_kana = rng.choice(MALE_NAMES if sex == 1 else FEMALE_NAMES)
        roll = rng.random()
        if roll < 0.01:
            first, first_kana = None, None
        elif roll < 0.015:
            first, first_kana = "", ""
        odd = rng.random()
        if odd < 0.02:
            sex = rng.choice([0, 3, None])
        birthday = datetime.date(1922, 1, 1) + datetime.timedelta(days=rng.randrange(0, 365 * 33))
        show_flag = 1 if rng.random() < 0.95 else rng.choice([0, 0, 0, None])
        code = "%04d" % (patient_id + patient_id // 50)  # codes with a few gaps
        return (patient_id, code, family, first, family_kana, first_kana, birthday, sex, show_flag)

    def claim(self, patient_id, provider, billing_month, service_month, amount):
        provider_id, _, takes_self_pay = provider
        self_pay = None
        if takes_self_pay and self.rng.random() < 0.6:
            days = self.rng.randrange(4, 22)
            self_pay = (days * 650, None, None, self.rng.choice([None, 0, days * 100]),
                        None, None, None, None)
        self.claims.append((self.next_claim_id, patient_id, provider_id, billing_month,
                            service_month, amount, self_pay))
        self.next_claim_id += 1

    def patient_claims(self, patient_id):
        rng = self.rng
        if rng.random() < 0.04:
            return  # registered, never billed
        main = rng.choice(self.providers)
        second = None
        if rng.random() < 0.12:
            second = rng.choice([p for p in self.providers if p is not main])
        if rng.random() < 0.01:
            main = CLOSED_PROVIDER
        start = 0 if rng.random() < 0.75 else rng.randrange(1, BILLING_MONTHS)
        end = BILLING_MONTHS - 1 if rng.random() < 0.9 else rng.randrange(start, BILLING_MONTHS)
        second_from = rng.randrange(start, end + 1)
        base = rng.randrange(300, 3600) * 10
        for index in range(start, end + 1):
            if rng.random() < 0.07:
                continue  # in hospital that month
            billing_month = month_add(self.first_month, index)
            service_month = month_add(billing_month, -1)
            amount = self.vary(base)
            self.claim(patient_id, main, billing_month, service_month, amount)
            if second and index >= second_from:
                self.claim(patient_id, second, billing_month, service_month, self.vary(base // 2))
            if rng.random() < 0.04:
                late_month = month_add(billing_month, -rng.randrange(2, 5))
                self.claim(patient_id, main, billing_month, late_month, self.vary(base))
            if rng.random() < 0.03 and index + 1 < BILLING_MONTHS:
                again = month_add(billing_month, rng.choice([1, 1, 2]))
                if again <= self.current_month:
                    changed = amount + rng.choice([-1, 1]) * rng.randrange(1, 40) * 100
                    self.claim(patient_id, main, again, service_month, max(changed, 0))

    def vary(self, base):
        return int(base * self.rng.uniform(0.85, 1.15)) // 10 * 10

    def detail_rows(self, claim_id, amount):
        """Detail text items of one claim: the care amount split over the four
        care items, and a few other items of the claim form."""
        rng = self.rng
        rows = []
        extra = amount // 10 * 2 if rng.random() < 0.15 else 0  # over the benefit limit
        special = rng.choice([1500, 3000]) if amount > 10000 and rng.random() < 0.07 else 0
        rows.append((CARE_AMOUNT_ITEMS[0], amount - extra - special))
        if extra:
            rows.append((CARE_AMOUNT_ITEMS[1], extra))
        if special:
            rows.append((CARE_AMOUNT_ITEMS[2], special))
        elif rng.random() < 0.1:
            rows.append((CARE_AMOUNT_ITEMS[2], None))
        if rng.random() < 0.05:
            rows.append((CARE_AMOUNT_ITEMS[3], 0))
        units = amount  # one unit is about ten yen, the user pays a tenth
        rows.append((ITEM_TOTAL_UNITS, units))
        rows.append((ITEM_BENEFIT_RATE, 90))
        rows.append((ITEM_INSURER_AMOUNT, units * 9))
        return [(claim_id, code, value) for code, value in rows]

    def write(self, out):
        for patient_id in range(1, self.patient_count + 1):
            self.patient_claims(patient_id)
        years = sorted({fiscal_year(c[3]) for c in self.claims})

        for year in years:
            out.write("CREATE TABLE CLAIM_DETAIL_TEXT_%d (\n"
                      "  CLAIM_ID INTEGER NOT NULL,\n"
                      "  SYSTEM_BIND_PATH INTEGER NOT NULL,\n"
                      "  DETAIL_VALUE NUMERIC(18,4),\n"
                      "  CONSTRAINT PK_CLAIM_DETAIL_TEXT_%d PRIMARY KEY (CLAIM_ID, SYSTEM_BIND_PATH)\n"
                      ");\n" % (year, year))
        out.write("COMMIT;\nSET TERM ^ ;\n")

        blocks = BlockWriter(out)
        for provider_id, name, _ in self.providers + [CLOSED_PROVIDER]:
            blocks.insert("PROVIDER", [sql_text(provider_id), sql_text(name)])
        # Names, birthdays and flags come from a random stream of their own,
        # so that editing the name lists leaves the claims as they were.
        names = random.Random(self.rng.random())
        saved, self.rng = self.rng, names
        for patient_id in range(1, self.patient_count + 1):
            p = self.patient(patient_id)
            blocks.insert("PATIENT", [str(p[0]), sql_text(p[1]), sql_text(p[2]), sql_text(p[3]),
                                      sql_text(p[4]), sql_text(p[5]), sql_date(p[6]),
                                      sql_number(p[7]), sql_number(p[8])])
        self.rng = saved

        blocks.flush()
        claims = PackedRows(out, "CLAIM", [
            ("CLAIM_ID", 9, "INTEGER"), ("PATIENT_ID", 9, "INTEGER"),
            ("PROVIDER_ID", 10, "VARCHAR(10)"), ("CLAIM_DATE", 10, "DATE"),
            ("TARGET_DATE", 10, "DATE")])
        self_pays = PackedRows(out, "CLAIM_PATIENT_DETAIL", [("CLAIM_ID", 9, "INTEGER")] + [
            (name, 9, "NUMERIC(18,4)") for name in (
                "SELF_PAY_NO1", "SELF_PAY_NO2", "SELF_PAY_NO3", "OTHER_PAY_NO1",
                "OTHER_PAY_NO2", "OTHER_PAY_NO3", "OTHER_PAY_NO4", "OTHER_PAY_NO5")])
        details = {year: PackedRows(out, "CLAIM_DETAIL_TEXT_%d" % year, [
            ("CLAIM_ID", 9, "INTEGER"), ("SYSTEM_BIND_PATH", 6, "INTEGER"),
            ("DETAIL_VALUE", 9, "NUMERIC(18,4)")]) for year in years}
        for claim_id, patient_id, provider_id, billing_month, service_month, amount, self_pay in self.claims:
            claims.insert([claim_id, patient_id, provider_id, billing_month.isoformat(),
                           service_month.isoformat()])
            if self_pay:
                self_pays.insert([claim_id] + list(self_pay))
            if self_pay and self.rng.random() < 0.1:
                continue  # a claim of self-paid amounts only
            detail = details[fiscal_year(billing_month)]
            for row in self.detail_rows(claim_id, amount):
                detail.insert(row)
        for table in [claims, self_pays] + list(details.values()):
            table.flush()
        rows = blocks.rows + claims.rows + self_pays.rows + sum(d.rows for d in details.values())
        out.write("SET TERM ; ^\nCOMMIT;\n")
        return rows


def parse_day(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d").date()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--patients", type=int, default=200, help="number of patients (default 200)")
    parser.add_argument("--seed", type=int, default=20071201, help="random seed")
    parser.add_argument("--today", type=parse_day, default=datetime.date.today(),
                        help="the day the last billing month is counted from (YYYY-MM-DD)")
    args = parser.parse_args()
    if args.patients < 1:
        parser.error("--patients must be at least 1")

    out = sys.stdout
    rows = DemoData(args.patients, args.seed, args.today).write(out)
    print("-- %d rows" % rows, file=out)


if __name__ == "__main__":
    main()
