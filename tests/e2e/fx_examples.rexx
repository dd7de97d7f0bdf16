/* The examples of the filters and effects reference run as documented, each
   in an interpreter of its own; the files they write are checked by SoX. */
call examples 'reverb_taps dc_removal compressor telephone_eq',,
              'reverb.wav compressed.wav telephone.wav'
