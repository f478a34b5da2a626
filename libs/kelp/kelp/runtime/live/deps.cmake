# The four-lane live cell exchanges its lanes with the 16-byte compare-exchange;
# the option reaches every user of kelp's headers.
list(APPEND kelp_options -mcx16)
