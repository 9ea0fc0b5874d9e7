/*
 * Defines Design's relation and conflict methods with empty bodies: the relation passes leave
 * their graph vectors as they are, every conflict or touch test answers false, and the id and
 * pair-set initialisers change nothing.
 */
#include "Design.h"

void Design::relationDGs(std::vector<DGraph>&) {}
void Design::relationLgDg(std::vector<DGraph>&) {}
void Design::relationDg(std::vector<DGraph>&) {}
bool Design::bIsConflict(const mySuperShape*, const mySuperShape*) const { return false; }
bool Design::bIsConflict(const myBox*, const myBox*) const { return false; }
bool Design::bIsTouch(mySuperShape*, mySuperShape*) const { return false; }
bool Design::bIsTouch(myBox*, myBox*) const { return false; }
void Design::initDgIds(DGraph&) {}
void Design::initConflictSet(const DGraph&, PairSet&, bool) const {}
void Design::initStitchSet(const DGraph&, PairSet&, bool) const {}
