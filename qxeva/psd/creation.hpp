#pragma once

#include <cstddef>
#include <string>

#include "psd/definitions.hpp"
#include "psd/psd.hpp"

// Each operation checks its definition and appends one record, whose place in its table goes to `position`. A refusal
// is returned as a code, is not posted, and leaves the description unchanged. Texts are cut to their limits.

namespace qxeva {

/// Names, in what the creations post while it lives, where their definitions stand, such as a table's file and line.
class PsdCreationSource {
public:
    explicit PsdCreationSource(std::string where);
    ~PsdCreationSource();
    PsdCreationSource(PsdCreationSource const&) = delete;
    PsdCreationSource& operator=(PsdCreationSource const&) = delete;

    /// " (" where ")", or nothing when no source is named.
    static std::string suffix();
    /// Where, or nothing when no source is named.
    static std::string const& where();

private:
    std::string before_;
};

/// A definition with id 0 gets the next free id; with any other, the table is sorted by id afterwards.
Status PsdCreateConfigurationVersion(Psd& psd, PsdConfigurationVersion const& definition,
                                     std::size_t* position = nullptr);

Status PsdCreateRegion(Psd& psd, PsdRegionDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateSpot(Psd& psd, PsdSpotDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateFamily(Psd& psd, PsdFamilyDefinition const& definition, std::size_t* position = nullptr);

/// An object that cannot be found is posted as an error, and the relationship is created all the same.
Status PsdCreateRelationship(Psd& psd, PsdRelationshipDefinition const& definition, std::size_t* position = nullptr);
/// The object that side 1 or 2 of a relationship names; one that is not found is posted, with the creation's source.
PsdObjectReference PsdResolveRelationshipSide(Psd const& psd, int side, std::string const& name, PsdObjectType type);

Status PsdCreateStation(Psd& psd, PsdStationDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateBay(Psd& psd, PsdBayDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateCubicle(Psd& psd, PsdCubicleDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateLine(Psd& psd, PsdLineDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateNetwork(Psd& psd, PsdNetworkDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateNode(Psd& psd, PsdNodeDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateBranch(Psd& psd, PsdBranchDefinition const& definition, std::size_t* position = nullptr);

/// An element is created together with its node or branch.
Status PsdCreateBusbar(Psd& psd, PsdBusbarDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateFeeder(Psd& psd, PsdFeederDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateSwitch(Psd& psd, PsdSwitchDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateLoad(Psd& psd, PsdLoadDefinition const& definition, std::size_t* position = nullptr);

/// Mode 2 takes the parameters of mode 1 unless the transformation is one of Clarke's.
Status PsdCreateLineSection(Psd& psd, PsdLineSectionDefinition const& definition, std::size_t* position = nullptr);

Status PsdCreateSectionCoupling(Psd& psd, PsdSectionCouplingDefinition const& definition,
                                std::size_t* position = nullptr);
Status PsdCreateDevice(Psd& psd, PsdDeviceDefinition const& definition, std::size_t* position = nullptr);

/// A missing device is posted as well as returned. A monitored object that cannot be found is posted as an error, and
/// the channel is created without the link.
Status PsdCreateAnalogChannel(Psd& psd, PsdAnalogChannelDefinition const& definition, std::size_t* position = nullptr);
Status PsdCreateBinaryChannel(Psd& psd, PsdBinaryChannelDefinition const& definition, std::size_t* position = nullptr);

}  // namespace qxeva
