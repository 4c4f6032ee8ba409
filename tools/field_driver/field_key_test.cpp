// The field's semaphore key: a key whose semaphores exist is never used; the run goes
// on in a child process whose id gives another key, and ends with the child's status.
#include "tools/field_driver/field_key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdlib>

#include "comm/comm_master.h"

namespace lumvera {

namespace {

std::string Name(char letter, std::int32_t key) {
  return std::string("/") + letter + std::to_string(key);
}

TEST(FieldKeyTest, SeesASemaphoreOfTheKey) {
  const std::int32_t key = 60000 + static_cast<std::int32_t>(getpid() % 5000);
  EXPECT_FALSE(FieldKeySemaphoreExists(key));
  sem_t* semaphore = sem_open(Name('b', key).c_str(), O_CREAT | O_EXCL, 0600, 0);
  ASSERT_NE(semaphore, SEM_FAILED);
  EXPECT_TRUE(FieldKeySemaphoreExists(key));
  sem_close(semaphore);
  sem_unlink(Name('b', key).c_str());
  EXPECT_FALSE(FieldKeySemaphoreExists(key));
}

// Another master holds the semaphores of our key: the claim moves to a child with
// another key. Only that child gets past the claim; it ends with 7 when its key is
// free, and the claiming process ends with the child's status.
[[noreturn]] void ClaimWhileOurKeyIsTaken() {
  const std::int32_t taken = CMFieldKey(0, static_cast<long>(getpid()));
  const std::string a = Name('a', taken);
  const std::string b = Name('b', taken);
  sem_t* first = sem_open(a.c_str(), O_CREAT, 0600, 0);
  sem_t* second = sem_open(b.c_str(), O_CREAT, 0600, 0);
  std::string error;
  const bool claimed = ClaimFieldKey(error);
  const std::int32_t now = CMFieldKey(0, static_cast<long>(getpid()));
  sem_close(first);
  sem_close(second);
  sem_unlink(a.c_str());
  sem_unlink(b.c_str());
  std::_Exit(claimed && now != taken && !FieldKeySemaphoreExists(now) ? 7 : 1);
}

TEST(FieldKeyTest, TakenKeyMovesTheRunToAChildProcess) {
  EXPECT_EXIT(ClaimWhileOurKeyIsTaken(), testing::ExitedWithCode(7), "");
}

}  // namespace

}  // namespace lumvera
