#pragma once

#include <gtest/gtest.h>

#include "tests/services/PlacesTestCluster.h"
#include "tests/services/TestPlacesServer.h"

// A test on the shared throwaway cluster: skipped where the cluster cannot run, both nodes
// running at the start and at the end of each test, and a server's options naming them (the
// replica to read from, the primary to fall back to).
class PlacesClusterTestCase : public testing::Test {
 protected:
  void SetUp() override {
    cluster_ = PlacesTestCluster::shared();
    if (!cluster_) GTEST_SKIP() << PlacesTestCluster::skipReason();
    cluster_->restoreBothNodes();
  }
  void TearDown() override {
    if (cluster_) cluster_->restoreBothNodes();
  }
  TestPlacesServer::Options options() const {
    TestPlacesServer::Options options;
    options.primary = cluster_->primaryConnection();
    options.replicas = {cluster_->replicaConnection()};
    return options;
  }

  PlacesTestCluster* cluster_ = nullptr;
};
