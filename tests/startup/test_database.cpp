/*
 * Checks that NextId starts an empty table at 0 and otherwise gives the largest id plus one (41
 * gives 42).
 */
#include <gtest/gtest.h>

#include "scratch_database.h"
#include "scripted_platform.h"
#include "startup/database.h"

TEST(Database, NextIdCountsFromTheLargestId) {
  ScratchDatabase scratch;
  auto db = scratch.open();
  EXPECT_EQ(NextId(*db, "nyukin", "nyukin_id"), 0);
  db->exec("INSERT INTO nyukin (nyukin_id,patient_id,claim_date) VALUES (41,1,'2007/12/01')");
  EXPECT_EQ(NextId(*db, "nyukin", "nyukin_id"), 42);
}
